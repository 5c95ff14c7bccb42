// PictureConverter: turns decoded video pictures into the frames a video box
// shows.
//
// Each picture is converted by swscale, in one pass, to the size the box
// shows it at and to 0xFFRRGGBB pixels (the box ignores the top byte; swscale
// has fast code for that layout and none for 0x00RRGGBB, which took half as
// long again), right into the frame the surface will take over. A box within 2% of the
// picture's own size (the menu's 1009 x 489 box shows a 1008 x 488 video)
// gets the picture at its own size, which the painter stretches by
// repeating the odd column and row: swscale converts colours alone with its
// fast code, but scaling, even by a pixel, goes through its slow general
// code, which cost the menu 8% of a core more. Rows are padded to a multiple of
// 16 pixels plus 16, and one row more is kept, because swscale's fast paths
// write past the end of rows whose width is not a multiple of 16. Pictures
// and sizes that are impossible (none, or over 4096 pixels a side) are refused.
#pragma once

#include <cstdint>

#include "platform/VideoSurface.h"

struct AVFrame;
struct SwsContext;

namespace media {

class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // Converts `frame` to `width` x `height` pixels (its own size when either
  // is 0 or both are within 2% of it) into `out`, reusing its memory; false
  // if refused.
  bool Convert(const AVFrame* frame, int width, int height, VideoFrame& out);

 private:
  SwsContext* scaler_ = nullptr;
};

}  // namespace media
