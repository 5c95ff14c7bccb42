// PictureConverter: swscale into padded 0x00RRGGBB rows.
#include "media/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

constexpr int kMaxSide = 4096;

}  // namespace

PictureConverter::~PictureConverter() { sws_freeContext(scaler_); }

const std::uint32_t* PictureConverter::Convert(const AVFrame* frame) {
  const int width = frame->width;
  const int height = frame->height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || frame->format < 0) return nullptr;
  scaler_ = sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                 AV_PIX_FMT_0RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return nullptr;
  stride_ = (width + 15) / 16 * 16 + 16;
  pixels_.resize(static_cast<std::size_t>(stride_) * (height + 1));
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels_.data()), nullptr, nullptr, nullptr};
  const int linesizes[4] = {stride_ * 4, 0, 0, 0};
  if (sws_scale(scaler_, frame->data, frame->linesize, 0, height, planes, linesizes) != height) return nullptr;
  // The unused fourth byte may come out as 0xFF; pictures keep it zero.
  for (auto& pixel : pixels_) pixel &= 0x00FFFFFFu;
  return pixels_.data();
}

}  // namespace media
