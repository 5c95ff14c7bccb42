#include "platform/Canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>

int RoundHalfEven(double value) {
  // Positions beyond a billion pixels (or not a number) stay that far off, so
  // the conversion to int cannot overflow.
  constexpr double kFarOff = 1e9;
  if (!(value > -kFarOff)) return -static_cast<int>(kFarOff);
  if (value > kFarOff) return static_cast<int>(kFarOff);
  // nearbyint rounds with the current rounding mode, which is to-nearest-even.
  return static_cast<int>(std::nearbyint(value));
}

Canvas::Canvas(int width, int height) {
  pixels_.width = width;
  pixels_.height = height;
  pixels_.pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

void Canvas::Clear(const Picture& background) {
  // Row by row: the frame tick clears the whole canvas 11 times a second, so
  // this is a plain copy rather than a per-pixel operation.
  const int columns = std::min(pixels_.width, background.width);
  const int rows = std::min(pixels_.height, background.height);
  for (int y = 0; y < pixels_.height; ++y) {
    auto row = pixels_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * pixels_.width;
    int copied = 0;
    if (y < rows && columns > 0) {
      auto source = background.pixels.begin() + static_cast<std::ptrdiff_t>(y) * background.width;
      std::copy(source, source + columns, row);
      copied = columns;
    }
    std::fill(row + copied, row + pixels_.width, 0u);
  }
  ++version_;
}

void Canvas::MaskedBlit(const Picture& mask, const Picture& sprite, double x, double y) {
  assert(mask.width == sprite.width && mask.height == sprite.height);
  const int left = RoundHalfEven(x);
  const int top = RoundHalfEven(y);
  Combine(mask, left, top, [](std::uint32_t canvas, std::uint32_t m) { return canvas & m; });
  Combine(sprite, left, top, [](std::uint32_t canvas, std::uint32_t s) { return canvas | s; });
  ++version_;
}

template <typename Op>
void Canvas::Combine(const Picture& picture, int left, int top, Op op) {
  // Work in 64 bits so that positions far off the canvas cannot overflow.
  const long long x0 = std::max<long long>(0, left);
  const long long y0 = std::max<long long>(0, top);
  const long long x1 = std::min<long long>(pixels_.width, static_cast<long long>(left) + picture.width);
  const long long y1 = std::min<long long>(pixels_.height, static_cast<long long>(top) + picture.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (long long y = y0; y < y1; ++y) {
    std::uint32_t* dst = &pixels_.pixels[static_cast<std::size_t>(y * pixels_.width + x0)];
    const std::uint32_t* src =
        &picture.pixels[static_cast<std::size_t>((y - top) * picture.width + (x0 - left))];
    for (long long x = x0; x < x1; ++x, ++dst, ++src) *dst = op(*dst, *src) & 0x00FFFFFFu;
  }
}
