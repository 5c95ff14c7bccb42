// Picture: a fixed-size colour image held in memory.
//
// Every picture of the game (backgrounds, buttons, sprite masks and sprites,
// hint banners) is a Picture. Pixels are 32-bit 0x00RRGGBB values, row by row
// from the top-left corner; the top byte is always zero. Pictures are never
// scaled or changed once built.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height values, 0x00RRGGBB

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}
