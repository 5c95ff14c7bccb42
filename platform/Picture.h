// Picture: a fixed-size colour image held in memory.
//
// Every picture of the game (backgrounds, buttons, sprite masks and sprites,
// hint banners) is a Picture. Pixels are 32-bit 0x00RRGGBB values, row by row
// from the top-left corner; the top byte is always zero. Pictures are never
// scaled or changed once built.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of whole pixels; right and bottom are exclusive.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool Empty() const { return left >= right || top >= bottom; }
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect Intersect(PixelRect a, PixelRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect Union(PixelRect a, PixelRect b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height values, 0x00RRGGBB

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  PixelRect Bounds() const { return {0, 0, width, height}; }
};

constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}

// Rows of 0x00RRGGBB pixels to draw into: a picture's own, or a window's.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // pixels from the start of one row to the next

  std::uint32_t* Row(int y) const { return pixels + y * stride; }
  PixelRect Bounds() const { return {0, 0, width, height}; }
};
