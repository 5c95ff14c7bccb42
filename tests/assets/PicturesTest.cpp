// The built-in pictures, checked picture by picture against the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/Catalogue.h"
#include "assets/Pictures.h"
#include "platform/Canvas.h"

namespace assets {
// Shows a catalogue row by name rather than as bytes in test output.
void PrintTo(const CataloguedPicture& picture, std::ostream* out) { *out << Describe(picture); }
}  // namespace assets

namespace {

using assets::CataloguedPicture;
using assets::PictureKind;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

int Luma(std::uint32_t pixel) {
  return (299 * static_cast<int>((pixel >> 16) & 0xFF) + 587 * static_cast<int>((pixel >> 8) & 0xFF) +
          114 * static_cast<int>(pixel & 0xFF)) / 1000;
}

std::vector<CataloguedPicture> OfKind(PictureKind kind) {
  std::vector<CataloguedPicture> rows;
  for (const CataloguedPicture& row : assets::Catalogue()) {
    if (row.kind == kind) rows.push_back(row);
  }
  return rows;
}

class EveryPicture : public testing::TestWithParam<CataloguedPicture> {};
class EveryMask : public testing::TestWithParam<CataloguedPicture> {};
class EverySprite : public testing::TestWithParam<CataloguedPicture> {};

TEST_P(EveryPicture, ExistsAtItsCatalogueSize) {
  const CataloguedPicture& row = GetParam();
  const Picture* picture = assets::Find(row.sheet, row.name);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, row.width);
  EXPECT_EQ(picture->height, row.height);
  EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(row.width) * row.height);
  EXPECT_EQ(&assets::Get(row.sheet, row.name), picture);
  for (std::uint32_t pixel : picture->pixels) ASSERT_EQ(pixel & 0xFF000000u, 0u);
}

TEST_P(EveryPicture, NamesThatShareASourceShowTheSamePicture) {
  const CataloguedPicture& row = GetParam();
  for (const CataloguedPicture& other : assets::Catalogue()) {
    if (other.sheet == row.sheet && other.source == row.source && other.kind == row.kind) {
      EXPECT_EQ(assets::Get(row.sheet, row.name).pixels, assets::Get(other.sheet, other.name).pixels)
          << other.name;
    }
  }
}

TEST_P(EveryMask, IsPureBlackAndWhiteAndCoversAPlausibleShare) {
  const CataloguedPicture& row = GetParam();
  const Picture& mask = assets::Get(row.sheet, row.name);
  std::size_t figure = 0;
  for (std::uint32_t pixel : mask.pixels) {
    ASSERT_TRUE(pixel == kBlack || pixel == kWhite) << std::hex << pixel;
    figure += pixel == kBlack ? 1 : 0;
  }
  // Neither an empty box nor a filled rectangle: a figure with ground around it.
  const double share = static_cast<double>(figure) / static_cast<double>(mask.pixels.size());
  EXPECT_GT(share, 0.02);
  EXPECT_LT(share, 0.92);
}

TEST_P(EverySprite, IsBlackWhereItsMaskIsWhite) {
  const CataloguedPicture& row = GetParam();
  const Picture& sprite = assets::Get(row.sheet, row.name);
  const Picture& mask = assets::Get(row.sheet, row.partner);
  ASSERT_EQ(mask.width, sprite.width);
  ASSERT_EQ(mask.height, sprite.height);
  std::size_t coloured = 0;
  for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
    if (mask.pixels[i] == kWhite) {
      ASSERT_EQ(sprite.pixels[i], kBlack) << "pixel " << i;
    }
    coloured += sprite.pixels[i] != kBlack ? 1 : 0;
  }
  EXPECT_GT(coloured, 0u);
}

// Drawing the pair over the sewer leaves the sewer around the figure and shows
// the sprite's colours on it.
TEST_P(EverySprite, DrawnOverTheSewerKeepsTheSceneAroundTheFigure) {
  const CataloguedPicture& row = GetParam();
  const Picture& sprite = assets::Get(row.sheet, row.name);
  const Picture& mask = assets::Get(row.sheet, row.partner);
  const Picture& sewer = assets::Get("Form5", "background");
  Canvas canvas(999, 487);
  canvas.Clear(sewer);
  const int left = 300;
  const int top = 400 - sprite.height;
  canvas.MaskedBlit(mask, sprite, left, top);
  for (int y = 0; y < sprite.height; ++y) {
    for (int x = 0; x < sprite.width; ++x) {
      const std::uint32_t shown = canvas.pixels().At(left + x, top + y);
      const std::uint32_t expected = mask.At(x, y) == kWhite ? sewer.At(left + x, top + y) : sprite.At(x, y);
      ASSERT_EQ(shown, expected) << "at " << x << ", " << y;
    }
  }
}

std::string Name(const testing::TestParamInfo<CataloguedPicture>& info) {
  return std::string(info.param.sheet) + "_" + std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPicture,
                         testing::ValuesIn(assets::Catalogue().begin(), assets::Catalogue().end()), Name);
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryMask, testing::ValuesIn(OfKind(PictureKind::Mask)), Name);
INSTANTIATE_TEST_SUITE_P(Catalogue, EverySprite, testing::ValuesIn(OfKind(PictureKind::Sprite)), Name);

// A banner is seen only through the 633 x 97 hint box: all of its text must lie
// inside that part, and there must be text.
TEST(HintBanners, TextLiesInsideTheVisiblePart) {
  constexpr int kVisibleWidth = 633;
  constexpr int kVisibleHeight = 97;
  constexpr int kDark = 80;
  for (const char* name : {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5", "Picture6", "Picture7",
                           "Picture8"}) {
    SCOPED_TRACE(name);
    const Picture& banner = assets::Get("Form11", name);
    std::size_t inside = 0;
    std::size_t outside = 0;
    for (int y = 0; y < banner.height; ++y) {
      for (int x = 0; x < banner.width; ++x) {
        if (Luma(banner.At(x, y)) >= kDark) continue;
        (x < kVisibleWidth && y < kVisibleHeight ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, kVisibleWidth * kVisibleHeight / 50u);  // at least 2% ink: a line of text or more
    EXPECT_EQ(outside, 0u);
  }
}

TEST(HintBanners, AreEightDifferentTexts) {
  for (int a = 1; a <= 8; ++a) {
    for (int b = a + 1; b <= 8; ++b) {
      EXPECT_NE(assets::Get("Form11", "Picture" + std::to_string(a)).pixels,
                assets::Get("Form11", "Picture" + std::to_string(b)).pixels)
          << a << " and " << b;
    }
  }
}

// Hovering swaps a button's picture for its highlighted one: the two must differ.
TEST(Buttons, HighlightedPictureDiffersFromTheNormalOne) {
  const struct {
    const char* sheet;
    const char* normal;
    const char* highlighted;
  } buttons[] = {{"Form1", "Picture4", "Picture3"}, {"Form2", "Picture10", "Picture9"}, {"Form2", "Picture8", "Picture7"}};
  for (const auto& button : buttons) {
    const Picture& normal = assets::Get(button.sheet, button.normal);
    const Picture& highlighted = assets::Get(button.sheet, button.highlighted);
    ASSERT_EQ(normal.width, highlighted.width);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < normal.pixels.size(); ++i) differing += normal.pixels[i] != highlighted.pixels[i];
    EXPECT_GT(differing, normal.pixels.size() / 2) << button.sheet << " " << button.normal;
  }
}

TEST(Lookup, UnknownNamesFindNothing) {
  EXPECT_EQ(assets::Find("Form7", "Picture31"), nullptr);
  EXPECT_EQ(assets::Find("Form4", "Picture1"), nullptr);
  EXPECT_EQ(assets::Find("", ""), nullptr);
  EXPECT_EQ(assets::Find("Form5", "Background"), nullptr);
}

TEST(LookupDeathTest, GetOfAnUnknownNameAborts) {
  EXPECT_DEATH(assets::Get("Form6", "Picture43"), "Form6 Picture43");
}

}  // namespace
