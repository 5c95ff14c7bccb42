// Captions in the built-in font: Latin, Cyrillic and digits come out as ink of
// a plausible size, alignment and wrapping shape the lines, and the store of
// rendered captions stays bounded while the money display counts up.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/TextRenderer.h"

namespace {

int Ink(const TextMask& mask) {
  return std::accumulate(mask.coverage.begin(), mask.coverage.end(), 0, [](int sum, std::uint8_t a) { return sum + (a > 127); });
}

TEST(TextRendererTest, CaptionsInEveryScriptOfTheGameHaveInk) {
  TextRenderer text;
  for (const char* caption : {"$", "1234", "Купить", "Выживание", "Brennok"}) {
    SCOPED_TRACE(caption);
    const TextMask& mask = text.Render(caption, 21.75, Alignment::Left, false, 200);
    EXPECT_GT(mask.width, 5);
    EXPECT_GE(mask.height, 25);  // 21.75 points at 96 dpi: 29 pixels
    EXPECT_LE(mask.height, 40);
    ASSERT_EQ(mask.coverage.size(), static_cast<std::size_t>(mask.width) * mask.height);
    EXPECT_GT(Ink(mask), 10);
  }
  EXPECT_EQ(text.Render("", 21.75, Alignment::Left, false, 200).width, 0);
}

TEST(TextRendererTest, WrappingBreaksALongCaptionIntoLinesWithinTheBox) {
  TextRenderer text;
  const std::string caption = "Недостаточно денег для покупки этого оружия";
  const TextMask one_line = text.Render(caption, 12, Alignment::Center, false, 150);
  const TextMask& wrapped = text.Render(caption, 12, Alignment::Center, true, 150);
  EXPECT_GT(one_line.width, 150);
  EXPECT_LE(wrapped.width, 150);
  EXPECT_GE(wrapped.height, 2 * one_line.height);
}

TEST(TextRendererTest, TheStoreOfCaptionsStaysBoundedAndRendersTheSameAfterEmptying) {
  TextRenderer text;
  const TextMask first = text.Render("$", 21.75, Alignment::Center, false, 41);
  for (int money = 0; money < 3000; money += 10) {
    text.Render(std::to_string(money), 21.75, Alignment::Left, false, 89);
    ASSERT_LE(text.KeptCaptions(), TextRenderer::kMostKeptCaptions);
  }
  const TextMask& again = text.Render("$", 21.75, Alignment::Center, false, 41);
  EXPECT_EQ(again.width, first.width);
  EXPECT_EQ(again.coverage, first.coverage);
}

}  // namespace
