// PictureConverter: turns decoded video pictures into 0x00RRGGBB rows.
//
// The rows keep the picture's own size. They are padded to a multiple of 16
// pixels plus 16, and one row more is kept, because swscale's fast paths write
// past the end of rows whose width is not a multiple of 16. Pictures of an
// impossible size (none, or over 4096 pixels a side) are refused.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace media {

class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // The converted rows, Stride() pixels apart; null if the picture is refused.
  const std::uint32_t* Convert(const AVFrame* frame);
  int Stride() const { return stride_; }

 private:
  SwsContext* scaler_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  int stride_ = 0;
};

}  // namespace media
