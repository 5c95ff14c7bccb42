// Numbers in captions: the money and the rescue countdown live in labels of
// the battle screen, written as decimal text and read back as numbers.
#pragma once

#include <string>

namespace rules {

// A whole number as decimal text, without a fraction ("150", "-3").
std::string WholeNumber(double value);

// The number a caption reads as: its leading decimal number, 0 if it has none.
double CaptionNumber(const std::string& caption);

}  // namespace rules
