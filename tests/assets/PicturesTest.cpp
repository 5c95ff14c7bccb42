// The built-in pictures, checked picture by picture against the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/Catalogue.h"
#include "assets/Pictures.h"
#include "platform/Canvas.h"

namespace {

using assets::CataloguedPicture;
using assets::Describe;
using assets::PictureKind;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

int Luma(std::uint32_t pixel) {
  return (299 * static_cast<int>((pixel >> 16) & 0xFF) + 587 * static_cast<int>((pixel >> 8) & 0xFF) +
          114 * static_cast<int>(pixel & 0xFF)) / 1000;
}

// Every check runs over the whole catalogue in one test, each picture named in
// the failure message, so that the sheets are decoded once per check.

testing::AssertionResult ExistsAtItsCatalogueSize(const CataloguedPicture& row) {
  const Picture* picture = assets::Find(row.sheet, row.name);
  if (picture == nullptr) return testing::AssertionFailure() << "missing";
  if (picture->width != row.width || picture->height != row.height) {
    return testing::AssertionFailure() << "is " << picture->width << " x " << picture->height;
  }
  if (picture->pixels.size() != static_cast<std::size_t>(row.width) * row.height) {
    return testing::AssertionFailure() << "holds " << picture->pixels.size() << " pixels";
  }
  if (&assets::Get(row.sheet, row.name) != picture) return testing::AssertionFailure() << "Get differs from Find";
  for (std::uint32_t pixel : picture->pixels) {
    if ((pixel & 0xFF000000u) != 0) return testing::AssertionFailure() << "top byte set: " << std::hex << pixel;
  }
  return testing::AssertionSuccess();
}

TEST(BuiltInPictures, EveryPictureExistsAtItsCatalogueSize) {
  for (const CataloguedPicture& row : assets::Catalogue()) EXPECT_TRUE(ExistsAtItsCatalogueSize(row)) << Describe(row);
}

TEST(BuiltInPictures, NamesThatShareASourceShowTheSamePicture) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    for (const CataloguedPicture& other : assets::Catalogue()) {
      if (other.sheet == row.sheet && other.source == row.source && other.kind == row.kind) {
        EXPECT_EQ(assets::Get(row.sheet, row.name).pixels, assets::Get(other.sheet, other.name).pixels)
            << Describe(row) << " and " << other.name;
      }
    }
  }
}

// Pure black and white, and neither an empty box nor a filled rectangle: a
// figure with ground around it.
testing::AssertionResult IsAPlausibleMask(const Picture& mask) {
  std::size_t figure = 0;
  for (std::uint32_t pixel : mask.pixels) {
    if (pixel != kBlack && pixel != kWhite) return testing::AssertionFailure() << "grey pixel " << std::hex << pixel;
    figure += pixel == kBlack ? 1 : 0;
  }
  const double share = static_cast<double>(figure) / static_cast<double>(mask.pixels.size());
  if (share <= 0.02 || share >= 0.92) return testing::AssertionFailure() << "the figure covers " << share;
  return testing::AssertionSuccess();
}

TEST(BuiltInPictures, EveryMaskIsPureBlackAndWhiteAndCoversAPlausibleShare) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    if (row.kind == PictureKind::Mask) {
      EXPECT_TRUE(IsAPlausibleMask(assets::Get(row.sheet, row.name))) << Describe(row);
    }
  }
}

testing::AssertionResult IsBlackWhereTheMaskIsWhite(const Picture& sprite, const Picture& mask) {
  if (mask.width != sprite.width || mask.height != sprite.height) return testing::AssertionFailure() << "sizes differ";
  std::size_t coloured = 0;
  for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
    if (mask.pixels[i] == kWhite && sprite.pixels[i] != kBlack) {
      return testing::AssertionFailure() << "colour outside the figure at pixel " << i;
    }
    coloured += sprite.pixels[i] != kBlack ? 1 : 0;
  }
  if (coloured == 0) return testing::AssertionFailure() << "no colour at all";
  return testing::AssertionSuccess();
}

TEST(BuiltInPictures, EverySpriteIsBlackWhereItsMaskIsWhite) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    if (row.kind != PictureKind::Sprite) continue;
    EXPECT_TRUE(IsBlackWhereTheMaskIsWhite(assets::Get(row.sheet, row.name), assets::Get(row.sheet, row.partner)))
        << Describe(row);
  }
}

// The battle places every figure by its box, so that feet, fallen bodies,
// the bomb and the fire rest on the walkway: each figure reaches down into
// the last three rows of its box.
TEST(BuiltInPictures, EveryFigureRestsOnTheBottomOfItsBox) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    if (row.kind != PictureKind::Mask || row.sheet == "Form1") continue;
    const Picture& mask = assets::Get(row.sheet, row.name);
    int lowest = -1;
    for (int y = 0; y < mask.height; ++y) {
      for (int x = 0; x < mask.width; ++x) lowest = mask.At(x, y) == kBlack ? y : lowest;
    }
    EXPECT_GE(lowest, mask.height - 3) << Describe(row);
  }
}

// Drawing the pair over the sewer leaves the sewer around the figure and shows
// the sprite's colours on it.
testing::AssertionResult DrawsOverTheSewer(const Picture& sprite, const Picture& mask) {
  const Picture& sewer = assets::Get("Form5", "background");
  Canvas canvas(999, 487, &sewer);
  canvas.Clear();
  const int left = 300;
  const int top = 400 - sprite.height;
  canvas.MaskedBlit(mask, sprite, left, top);
  for (int y = 0; y < sprite.height; ++y) {
    for (int x = 0; x < sprite.width; ++x) {
      const std::uint32_t shown = canvas.pixels().At(left + x, top + y);
      const std::uint32_t expected = mask.At(x, y) == kWhite ? sewer.At(left + x, top + y) : sprite.At(x, y);
      if (shown != expected) return testing::AssertionFailure() << "wrong pixel at " << x << ", " << y;
    }
  }
  return testing::AssertionSuccess();
}

TEST(BuiltInPictures, EveryPairDrawnOverTheSewerKeepsTheSceneAroundTheFigure) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    if (row.kind != PictureKind::Sprite) continue;
    EXPECT_TRUE(DrawsOverTheSewer(assets::Get(row.sheet, row.name), assets::Get(row.sheet, row.partner)))
        << Describe(row);
  }
}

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
