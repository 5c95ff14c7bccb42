// Canvas: the battle screen's persistent drawing surface.
//
// The canvas holds a picture of the form's client area. Clear() puts the
// background picture back over all of it; MaskedBlit() draws a sprite pair the
// classic way: the mask with a bitwise AND, then the sprite with a bitwise OR,
// channel by channel, so a black-on-white mask and a figure-on-black sprite
// leave the background untouched around the figure. Positions are real numbers
// rounded to the nearest pixel, halves to the even one; whatever falls outside
// the canvas is dropped. The window shows the canvas; Version() changes with
// every drawing so a backend uploads it only when it changed.
#pragma once

#include <cstdint>

#include "platform/Picture.h"

// Rounds to the nearest integer, a value exactly halfway going to the even one
// (2.5 -> 2, 3.5 -> 4, -540.5 -> -540).
int RoundHalfEven(double value);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return pixels_.width; }
  int height() const { return pixels_.height; }
  const Picture& pixels() const { return pixels_; }
  std::uint64_t Version() const { return version_; }

  // Copies the background from its top-left corner; parts of the canvas that
  // the background does not reach become black.
  void Clear(const Picture& background);

  // Draws `sprite` through `mask` with its top-left corner at (x, y). Mask and
  // sprite must have the same size.
  void MaskedBlit(const Picture& mask, const Picture& sprite, double x, double y);

 private:
  // Applies op(canvas pixel, picture pixel) over the part of `picture` placed
  // at (left, top) that lies on the canvas.
  template <typename Op>
  void Combine(const Picture& picture, int left, int top, Op op);

  Picture pixels_;
  std::uint64_t version_ = 0;
};
