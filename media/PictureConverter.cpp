// PictureConverter: swscale into padded 0x??RRGGBB rows of the box's size.
#include "media/PictureConverter.h"

#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

constexpr int kMaxSide = 4096;

// A side of 0 or over 4096 is impossible, for the picture and for the box alike.
bool PossibleSize(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

// Whether `side` lies within 2% of the picture's `own` side.
bool Near(int side, int own) { return std::abs(side - own) * 50 <= own; }

}  // namespace

PictureConverter::~PictureConverter() { sws_freeContext(scaler_); }

bool PictureConverter::Convert(const AVFrame* frame, int width, int height, VideoFrame& out) {
  if (!PossibleSize(frame->width, frame->height) || frame->format < 0) return false;
  // For example, a 1009 x 489 box for a 1008 x 488 picture gives 1 x 50 = 50 ≤ 1008 and 1 x 50 =
  // 50 ≤ 488, so the picture keeps its own size.
  if (width <= 0 || height <= 0 || (Near(width, frame->width) && Near(height, frame->height))) {
    width = frame->width;
    height = frame->height;
  }
  if (!PossibleSize(width, height)) return false;
  // The cached context is reused while the sizes and formats stay the same.
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                 height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return false;
  out.width = width;
  out.height = height;
  // The stride is in pixels. For example, a width of 1008 gives 1008 + 16 = 1024, and a width of
  // 1009 gives 1024 + 16 = 1040.
  out.stride = (width + 15) / 16 * 16 + 16;
  out.pixels.resize(static_cast<std::size_t>(out.stride) * (height + 1));
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
  // swscale takes the row length in bytes, four per pixel.
  const int linesizes[4] = {static_cast<int>(out.stride) * 4, 0, 0, 0};
  // The conversion counts as done only when swscale reports all `height` output rows.
  return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, linesizes) == height;
}

}  // namespace media
