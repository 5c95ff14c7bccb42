// Decoding sheets out of a pack: names, shared pictures, and what a broken
// pack leaves out.
#include <gtest/gtest.h>

#include "assets/PicturePack.h"
#include "assets/SheetDecoder.h"
#include "assets/Catalogue.h"

namespace {

using assets::SourceImage;

RgbaImage Solid(int width, int height, std::uint8_t alpha) {
  RgbaImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {200, 150, 100, alpha});
  return image;
}

RgbaImage Dot(int width, int height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
  image.rgba[3] = 255;  // the top-left pixel, black
  return image;
}

// Form2 packs one picture under "Picture10", yet its decoded sheet holds two names, and both map
// to the same object. One packed source can therefore serve several names, and by_name holds
// shared pointers rather than copies.
TEST(DecodeSheet, GivesEveryNameOfEverySource) {
  const std::vector<std::uint8_t> pack = assets::EncodePack({
      {"Form2", "Picture10", false, Solid(249, 61, 255)},
      {"Form1", "icon32", true, Dot(32, 32)},
  });
  const assets::DecodedSheet form2 = assets::DecodeSheet(pack, "Form2");
  ASSERT_EQ(form2.by_name.size(), 2u);
  EXPECT_EQ(form2.by_name.at("Picture3"), form2.by_name.at("Picture10"));
  // The bottom-right pixel (248, 60) of the 249 by 61 image reads back as the packed RGB 200, 150,
  // 100, that is 0xC8, 0x96, 0x64. Alpha is not part of the value At returns.
  EXPECT_EQ(form2.by_name.at("Picture3")->At(248, 60), 0xC89664u);

  // An entry whose flag is true decodes into a sprite and a "mask" twin split by alpha. The opaque
  // pixel (0, 0) gives mask 0, the transparent pixel (1, 0) gives mask 0xFFFFFF, and the sprite
  // holds 0 at both.
  const assets::DecodedSheet form1 = assets::DecodeSheet(pack, "Form1");
  ASSERT_EQ(form1.by_name.size(), 2u);
  const Picture& sprite = *form1.by_name.at("icon32");
  const Picture& mask = *form1.by_name.at("icon32mask");
  EXPECT_EQ(sprite.At(0, 0), 0u);
  EXPECT_EQ(mask.At(0, 0), 0u);
  EXPECT_EQ(mask.At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(sprite.At(1, 0), 0u);
}

TEST(DecodeSheet, LeavesOutWhatIsWrongAndKeepsTheRest) {
  const std::vector<std::uint8_t> pack = assets::EncodePack({
      {"Form5", "Picture1", false, Solid(509, 29, 255)},
      {"Form5", "Image1", false, Solid(111, 50, 255)},      // wrong size
      {"Form5", "Picture2", false, Solid(10, 10, 255)},     // not in the catalogue
      {"Form7", "Picture2", true, Dot(75, 127)},            // a mask is no source
  });
  // Of the three Form5 entries only Picture1 survives: the bad ones are dropped one by one, not
  // the whole sheet.
  const assets::DecodedSheet form5 = assets::DecodeSheet(pack, "Form5");
  EXPECT_EQ(form5.by_name.size(), 1u);
  EXPECT_TRUE(form5.by_name.contains("Picture1"));
  EXPECT_TRUE(assets::DecodeSheet(pack, "Form7").by_name.empty());
  // A sheet with no entries in the pack decodes to an empty map, not an error.
  EXPECT_TRUE(assets::DecodeSheet(pack, "Form6").by_name.empty());
}

TEST(DecodeSheet, BrokenPackGivesNoPictures) {
  std::vector<std::uint8_t> pack = assets::EncodePack({{"Form5", "Picture1", false, Solid(509, 29, 255)}});
  // Cutting one byte off the end loses every picture, including one whose own bytes may be intact,
  // so a damaged pack is rejected as a whole. An empty pack behaves the same.
  pack.resize(pack.size() - 1);
  EXPECT_TRUE(assets::DecodeSheet(pack, "Form5").by_name.empty());
  EXPECT_TRUE(assets::DecodeSheet({}, "Form5").by_name.empty());
}

TEST(LinkedPicturePack, HoldsEverySourceOfTheCatalogue) {
  std::vector<assets::PackEntry> entries;
  // ReadPackIndex reports success as a bool and fills entries. The count must equal the sum of
  // SourcesOf over every catalogue sheet, so the linked pack holds one entry per source.
  ASSERT_TRUE(assets::ReadPackIndex(assets::LinkedPicturePack(), entries));
  std::size_t sources = 0;
  for (std::string_view sheet : assets::CatalogueSheets()) sources += assets::SourcesOf(sheet).size();
  EXPECT_EQ(entries.size(), sources);
}

}  // namespace
