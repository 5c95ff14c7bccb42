// A picture of one colour, the simplest thing to draw and find again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Picture.h"

inline Picture Solid(int width, int height, std::uint32_t color) {
  return Picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color)};
}
