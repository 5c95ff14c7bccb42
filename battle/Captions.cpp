// Numbers in captions, written and read back.
#include "battle/Captions.h"

#include <array>
#include <charconv>
#include <cmath>

namespace rules {

std::string WholeNumber(double value) {
  std::array<char, 400> text{};
  // Adding 0.0 turns a rounded -0 into 0, so -0.4 writes "0". In the default rounding mode ties go
  // to even, so 2.5 writes "2".
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), std::nearbyint(value) + 0.0, std::chars_format::fixed, 0);
  return std::string(text.data(), result.ptr);
}

double CaptionNumber(const std::string& caption) {
  const char* begin = caption.data();
  const char* end = begin + caption.size();
  while (begin != end && *begin == ' ') ++begin;
  double value = 0;
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc{} ? value : 0;
}

}  // namespace rules
