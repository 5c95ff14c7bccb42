// The picture pack: what goes in comes out, and broken packs yield nothing.
#include <gtest/gtest.h>

#include "assets/PicturePack.h"

namespace {

using assets::PackEntry;
using assets::SourceImage;

// Builds an RgbaImage from its width, height and RGBA bytes, which it takes by value and moves in.
RgbaImage Image(int width, int height, std::vector<std::uint8_t> rgba) { return {width, height, std::move(rgba)}; }

// A 3 x 2 opaque picture and a 2 x 2 figure with two figure pixels.
std::vector<SourceImage> TwoSources() {
  // The first source is plain. The figure's two figure pixels are pixel 1, coloured (10, 20, 30),
  // and pixel 2, which is opaque black.
  return {
      {"Form5", "Picture1", false,
       Image(3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 255, 200, 100, 50, 255, 9, 9, 9, 255})},
      {"Form7", "Picture1", true, Image(2, 2, {0, 0, 0, 0, 10, 20, 30, 255, 0, 0, 0, 255, 0, 0, 0, 0})},
  };
}

TEST(PicturePack, GivesBackWhatWasPacked) {
  const std::vector<std::uint8_t> pack = assets::EncodePack(TwoSources());
  std::vector<PackEntry> entries;
  // The index keeps the packing order, and each entry records its sheet and source.
  ASSERT_TRUE(assets::ReadPackIndex(pack, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].sheet, "Form5");
  EXPECT_EQ(entries[0].source, "Picture1");
  EXPECT_EQ(entries[1].sheet, "Form7");

  RgbaImage plain;
  ASSERT_TRUE(assets::DecodeEntry(entries[0], 3, 2, plain));
  EXPECT_EQ(assets::PlainPicture(plain).pixels,
            (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0xC86432, 0x090909}));

  RgbaImage figure;
  ASSERT_TRUE(assets::DecodeEntry(entries[1], 2, 2, figure));
  // In the sprite, ground pixels are 0, and so is the opaque black figure pixel; only the mask
  // tells it apart from ground.
  EXPECT_EQ(assets::SpritePicture(figure).pixels, (std::vector<std::uint32_t>{0, 0x0A141E, 0, 0}));
  // A pure black figure pixel stays figure in the mask.
  EXPECT_EQ(assets::MaskPicture(figure).pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0, 0, 0xFFFFFF}));
}

TEST(PicturePack, RefusesToPackWhatCannotBeRead) {
  // Each of three faults must yield an empty pack: RGBA data one byte short, an empty sheet name,
  // and an empty image.
  std::vector<SourceImage> sources = TwoSources();
  sources[1].image.rgba.pop_back();
  EXPECT_TRUE(assets::EncodePack(sources).empty());
  sources = TwoSources();
  sources[0].sheet.clear();
  EXPECT_TRUE(assets::EncodePack(sources).empty());
  sources = TwoSources();
  sources[0].image = RgbaImage{};
  EXPECT_TRUE(assets::EncodePack(sources).empty());
}

TEST(PicturePack, EveryTruncationIsRefused) {
  const std::vector<std::uint8_t> pack = assets::EncodePack(TwoSources());
  // Every prefix shorter than the whole pack, down to zero bytes, must be refused, and entries
  // must stay empty.
  for (std::size_t length = 0; length < pack.size(); ++length) {
    std::vector<PackEntry> entries;
    EXPECT_FALSE(assets::ReadPackIndex(std::span(pack.data(), length), entries)) << length;
    EXPECT_TRUE(entries.empty());
  }
}

TEST(PicturePack, BrokenPacksAreRefused) {
  const std::vector<std::uint8_t> good = assets::EncodePack(TwoSources());
  // A changed first byte and a single extra byte at the end must both be refused.
  std::vector<std::uint8_t> bad_magic = good;
  bad_magic[0] = 'X';
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<std::uint8_t> huge_count = good;
  huge_count[8] = 0xFF;
  huge_count[11] = 0x7F;
  for (const auto& pack : {bad_magic, trailing, huge_count}) {
    std::vector<PackEntry> entries;
    EXPECT_FALSE(assets::ReadPackIndex(pack, entries));
    EXPECT_TRUE(entries.empty());
  }
}

TEST(PicturePack, DecodingChecksSizeAndData) {
  const std::vector<std::uint8_t> pack = assets::EncodePack(TwoSources());
  std::vector<PackEntry> entries;
  ASSERT_TRUE(assets::ReadPackIndex(pack, entries));
  RgbaImage out;
  // The size asked for must match what the entry holds: 2 x 3 instead of 3 x 2 is refused, as is 0
  // x 0, and a refused decode leaves out empty.
  EXPECT_FALSE(assets::DecodeEntry(entries[0], 2, 3, out));
  EXPECT_FALSE(assets::DecodeEntry(entries[0], 0, 0, out));
  EXPECT_TRUE(out.rgba.empty());

  // A header that claims a huge picture is refused before any decoding.
  std::vector<std::uint8_t> huge(entries[0].qoi.begin(), entries[0].qoi.end());
  huge[4] = huge[8] = 0x7F;
  EXPECT_FALSE(assets::DecodeEntry({"Form5", "Picture1", huge}, 3, 2, out));

  // Garbage after a valid header decodes to something or nothing, never past its end.
  std::vector<std::uint8_t> garbage(entries[0].qoi.begin(), entries[0].qoi.begin() + 14);
  // Keeps the first 14 bytes, the size of a QOI header, and fills up to 40 bytes with 0xC5. A
  // decode that succeeds must give exactly 3 x 2 x 4 = 24 bytes.
  garbage.resize(40, 0xC5);
  assets::DecodeEntry({"Form5", "Picture1", garbage}, 3, 2, out);
  EXPECT_TRUE(out.rgba.empty() || out.rgba.size() == 24u);
  // Ten bytes are fewer than the 14-byte header, so the entry is refused outright.
  EXPECT_FALSE(assets::DecodeEntry({"Form5", "Picture1", std::span(garbage.data(), 10)}, 3, 2, out));
}

}  // namespace
