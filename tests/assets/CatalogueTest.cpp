// The catalogue table: pairs, shared sources and the sizes the screens rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/Catalogue.h"

namespace {

using assets::CataloguedPicture;
using assets::PictureKind;

// The key is sheet plus name, so the same name may appear on two sheets, such as Picture3 on Form1
// and on Form2.
TEST(Catalogue, NamesAreUniqueAndSizesPositive) {
  std::set<std::string> names;
  for (const CataloguedPicture& row : assets::Catalogue()) {
    EXPECT_TRUE(names.insert(std::string(row.sheet) + " " + std::string(row.name)).second) << row.name;
    EXPECT_GT(row.width, 0) << row.sheet << " " << row.name;
    EXPECT_GT(row.height, 0) << row.sheet << " " << row.name;
  }
}

// A Plain row has no partner and points at a Plain source row of the same size. A Sprite or Mask
// row names a partner that names it back, has the other of the two non-plain kinds and the same
// size, and shares the sprite's name as its source.
TEST(Catalogue, EverySpriteAndItsMaskNameEachOtherAndShareSourceAndSize) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    SCOPED_TRACE(std::string(row.sheet) + " " + std::string(row.name));
    if (row.kind == PictureKind::Plain) {
      EXPECT_TRUE(row.partner.empty());
      // A plain picture's source must itself be a catalogued plain picture whose source is the
      // same, so a source row is its own source.
      const CataloguedPicture* source = assets::FindInCatalogue(row.sheet, row.source);
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(source->kind, PictureKind::Plain);
      EXPECT_EQ(source->source, row.source);
      EXPECT_EQ(source->width, row.width);
      EXPECT_EQ(source->height, row.height);
      continue;
    }
    const CataloguedPicture* partner = assets::FindInCatalogue(row.sheet, row.partner);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->partner, row.name);
    EXPECT_NE(partner->kind, row.kind);
    EXPECT_NE(partner->kind, PictureKind::Plain);
    EXPECT_EQ(partner->width, row.width);
    EXPECT_EQ(partner->height, row.height);
    // Whichever of the pair this row is, the source must be the sprite's name, so both rows of a
    // pair resolve to one rendering.
    const std::string_view sprite = row.kind == PictureKind::Sprite ? row.name : row.partner;
    EXPECT_EQ(row.source, sprite);
    EXPECT_EQ(partner->source, sprite);
  }
}

// Pictures the screens and the drawing code name, with the sizes they are drawn at.
TEST(Catalogue, HoldsThePicturesTheGameDraws) {
  // The sheet, name, size and kind that the drawing code relies on. Each entry is looked up
  // through FindInCatalogue.
  const struct {
    const char* sheet;
    const char* name;
    int width;
    int height;
    PictureKind kind;
  } expected[] = {
      {"Form1", "Picture2", 116, 52, PictureKind::Plain},    {"Form1", "Picture3", 116, 52, PictureKind::Plain},
      {"Form1", "icon48", 48, 48, PictureKind::Sprite},      {"Form1", "icon32", 32, 32, PictureKind::Sprite},
      {"Form2", "Picture3", 249, 61, PictureKind::Plain},    {"Form2", "Picture7", 249, 61, PictureKind::Plain},
      {"Form2", "Picture11", 403, 114, PictureKind::Plain},  {"Form2", "Picture12", 403, 114, PictureKind::Plain},
      {"Form3", "background", 1000, 520, PictureKind::Plain}, {"Form3", "Picture1", 878, 40, PictureKind::Plain},
      {"Form5", "background", 1000, 520, PictureKind::Plain}, {"Form5", "Picture1", 509, 29, PictureKind::Plain},
      {"Form5", "Image1", 110, 50, PictureKind::Plain},      {"Form9", "background", 845, 449, PictureKind::Plain},
      {"Form6", "Picture1", 75, 127, PictureKind::Sprite},   {"Form6", "Picture16", 75, 127, PictureKind::Mask},
      {"Form6", "Picture17", 119, 127, PictureKind::Sprite}, {"Form6", "Picture28", 119, 127, PictureKind::Mask},
      {"Form6", "Picture29", 32, 31, PictureKind::Mask},     {"Form6", "Picture30", 32, 31, PictureKind::Sprite},
      {"Form6", "Picture31", 92, 123, PictureKind::Sprite},  {"Form6", "Picture42", 92, 123, PictureKind::Mask},
      {"Form7", "Picture7", 75, 127, PictureKind::Sprite},   {"Form7", "Picture9", 90, 127, PictureKind::Sprite},
      {"Form7", "Picture12", 99, 58, PictureKind::Mask},     {"Form7", "Picture19", 75, 127, PictureKind::Sprite},
      {"Form7", "Picture22", 124, 54, PictureKind::Mask},    {"Form7", "Picture27", 102, 85, PictureKind::Sprite},
      {"Form7", "Picture30", 102, 85, PictureKind::Mask},    {"Form8", "Picture9", 137, 168, PictureKind::Sprite},
      {"Form8", "Picture12", 156, 155, PictureKind::Mask},   {"Form11", "Picture8", 721, 119, PictureKind::Plain},
  };
  for (const auto& picture : expected) {
    SCOPED_TRACE(std::string(picture.sheet) + " " + picture.name);
    const CataloguedPicture* row = assets::FindInCatalogue(picture.sheet, picture.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->width, picture.width);
    EXPECT_EQ(row->height, picture.height);
    EXPECT_EQ(row->kind, picture.kind);
  }
}

// On the figure sheets a sprite has an odd number and its mask the next even
// one; the bomb alone has its mask below its sprite.
TEST(Catalogue, FigureSheetsPairOddSpritesWithTheNextEvenMask) {
  for (const CataloguedPicture& row : assets::Catalogue()) {
    // Form1's sprites are named like icon48 and carry no trailing number, so they are left out of
    // the odd/even rule.
    if (row.kind != PictureKind::Sprite || row.sheet == "Form1") continue;
    SCOPED_TRACE(std::string(row.sheet) + " " + std::string(row.name));
    // substr(7) drops the seven letters of "Picture", so a name such as "Picture9" yields 9, and
    // its partner must then be "Picture10".
    const int sprite = std::stoi(std::string(row.name.substr(7)));
    const int mask = std::stoi(std::string(row.partner.substr(7)));
    // The single allowed exception: Form6 Picture30 is a sprite whose mask is Picture29.
    if (row.sheet == "Form6" && sprite == 30) {
      EXPECT_EQ(mask, 29);
    } else {
      EXPECT_EQ(sprite % 2, 1);
      EXPECT_EQ(mask, sprite + 1);
    }
  }
}

TEST(Catalogue, SheetsAndSources) {
  // The sheets are listed in a fixed order, not sorted as strings, since Form11 comes last; Form4
  // and Form10 are absent.
  const std::vector<std::string_view> sheets = assets::CatalogueSheets();
  EXPECT_EQ(sheets, (std::vector<std::string_view>{"Form1", "Form2", "Form3", "Form5", "Form6", "Form7", "Form8",
                                                    "Form9", "Form11"}));
  // A sheet's sources come in catalogue order, so Picture10 precedes Picture9. An unknown sheet
  // gives an empty list.
  EXPECT_EQ(assets::SourcesOf("Form2"), (std::vector<std::string_view>{"Picture10", "Picture9", "Picture8",
                                                                        "Picture7", "Picture14", "Picture12"}));
  EXPECT_EQ(assets::SourceKind("Form6", "Picture30"), PictureKind::Sprite);
  EXPECT_EQ(assets::SourceKind("Form2", "Picture10"), PictureKind::Plain);
  EXPECT_TRUE(assets::SourcesOf("Form4").empty());
}

}  // namespace
