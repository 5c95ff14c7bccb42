// The glyph check of the picture build: texts are read out of SVG with the
// family each inherits, and a character or family the project's fonts lack
// fails the build.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/picture-pack/TextGlyphs.h"

namespace {

using picture_build::SvgText;

TEST(TextsOf, ReadsTextWithTheFamilyItInherits) {
  const std::string svg = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
  <!-- <text font-family="Nothing">not text</text> -->
  <g font-family="Steve" font-size="20">
    <text x="1" y="2">Выход &amp; <tspan font-family='Liberation Serif, serif'>&#x24;</tspan></text>
    <rect width="3" height="3"/>
  </g>
  <text style="font-size:3px; font-family: 'Liberation Serif'">A&#65;&lt;</text>
  <text x="0">plain</text>
  <title>not drawn</title>
</svg>)";
  // Comments, title and rect give no text. The tspan becomes its own entry, cutting the outer text
  // before it, and its family list yields only the first name without quotes. The style attribute
  // is read like a plain attribute, and entities, both named and numeric, are decoded. A text with
  // no family anywhere above it gets "".
  const std::vector<SvgText> texts = picture_build::TextsOf(svg);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].family, "Steve");
  EXPECT_EQ(texts[0].text, U"Выход & ");
  EXPECT_EQ(texts[1].family, "Liberation Serif");
  EXPECT_EQ(texts[1].text, U"$");
  EXPECT_EQ(texts[2].family, "Liberation Serif");
  EXPECT_EQ(texts[2].text, U"AA<");
  EXPECT_EQ(texts[3].family, "");
  EXPECT_EQ(texts[3].text, U"plain");
}

TEST(TextsOf, SurvivesBrokenMarkup) {
  for (const char* svg : {"<text>unclosed", "<text font-family=\"Steve\">&#xZZ;&#99999999;&bogus;</text>",
                          "<g><text>a</g>", "<", "</text>", "<text>\xFF\xFE</text>", ""}) {
    SCOPED_TRACE(svg);
    // Broken markup need not give sensible texts; each text simply must not outgrow the input. For
    // the empty input, strlen is 0, so any text found there must be empty.
    for (const SvgText& text : picture_build::TextsOf(svg)) EXPECT_LE(text.text.size(), std::strlen(svg));
  }
}

class FontCheck : public testing::Test {
 protected:
  // One checker is built for the whole suite from the BRENNOK_FONTS_CONF path and shared by its
  // tests. Each test asserts ok() before using it.
  static void SetUpTestSuite() { fonts_ = new picture_build::FontCheck(BRENNOK_FONTS_CONF); }
  static void TearDownTestSuite() { delete fonts_; }
  static picture_build::FontCheck* fonts_;
};
picture_build::FontCheck* FontCheck::fonts_ = nullptr;

TEST_F(FontCheck, AcceptsTheTextsThePicturesUse) {
  ASSERT_TRUE(fonts_->ok());
  const SvgText texts[] = {
      {"Steve", U"Двигайтесь, используя клавиши \"A\", \"D\" . ( вертолета ) Загрузка... Из-за !"},
      {"Liberation Serif", U"Brennok $"},
      {"", U"Times 150"},
      {"serif", U"Выход"},
  };
  // Check returns a list of problem messages, and an empty list means the text is accepted. An
  // empty family and the generic "serif" both pass.
  for (const SvgText& text : texts) EXPECT_EQ(fonts_->Check("x.svg", text), std::vector<std::string>{});
}

TEST_F(FontCheck, ReportsWhatTheFontsCannotDraw) {
  ASSERT_TRUE(fonts_->ok());
  const struct {
    SvgText text;
    std::vector<std::string> problems;
  } cases[] = {
      {{"Steve", U"Загрузка\u2026\u2026"}, {"x.svg: \"\u2026\" (U+2026) has no glyph in Steve"}},
      {{"Steve", U"\u2603a\uFFFD"},
       {"x.svg: \"\u2603\" (U+2603) has no glyph in Steve", "x.svg: \"\uFFFD\" (U+FFFD) has no glyph in Steve"}},
      {{"DejaVu Sans", U"abc"},
       {"x.svg: font-family \"DejaVu Sans\" is not one of the project's fonts (it would be drawn in Liberation "
        "Serif)"}},
  };
  // A missing character is reported once even when it repeats, and in the order the text has it,
  // while a drawable one such as 'a' is not reported. A family outside the project's fonts gives a
  // single message naming the fallback, with no per-character messages.
  for (const auto& c : cases) EXPECT_EQ(fonts_->Check("x.svg", c.text), c.problems);
}

TEST(FontCheckSetup, MissingConfigurationIsNotOk) {
  // A configuration path that does not exist leaves ok() false instead of throwing.
  const picture_build::FontCheck fonts("/nonexistent/fonts.conf");
  EXPECT_FALSE(fonts.ok());
}

}  // namespace
