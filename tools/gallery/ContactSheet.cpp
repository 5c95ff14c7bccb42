// Laying out and drawing the contact sheet; see ContactSheet.h.
#include "tools/gallery/ContactSheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assets/Catalogue.h"
#include "assets/Pictures.h"
#include "platform/Canvas.h"

namespace {

using assets::CataloguedPicture;
using assets::PictureKind;

// Width of the whole sheet in pixels; tiles wrap to stay within it less kMargin on each side.
constexpr int kPageWidth = 2100;
constexpr int kMargin = 16;
constexpr int kGap = 6;
// Pixels of sewer background shown around each sprite in its battle preview.
constexpr int kSewerBorder = 12;
constexpr int kWalkwayY = 400;  // where the figures' feet land in the battle
// Colours are packed 32-bit pixel values, like those in Picture::pixels.
constexpr std::uint32_t kPageColour = 0x4A4A52;
constexpr std::uint32_t kLabelColour = 0xFFFFFF;
constexpr std::uint32_t kHeadingColour = 0xFFE070;

// One group of pictures shown side by side above one label.
struct Tile {
  std::vector<Picture> pictures;
  std::string label;
  // Sum of the picture widths with kGap between them, and the tallest picture's height; labels are
  // not included.
  int width = 0;
  int height = 0;
};

// Overwrites target pixels without blending and skips any that fall outside the target, so a tile
// can hang off the page edge safely. Pixels are stored row by row: index = y * width + x.
void Paste(Picture& target, const Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int tx = left + x;
      const int ty = top + y;
      if (tx >= 0 && ty >= 0 && tx < target.width && ty < target.height) {
        target.pixels[static_cast<std::size_t>(ty) * target.width + tx] = picture.At(x, y);
      }
    }
  }
}

// The pair drawn the way the battle draws it, feet on the sewer walkway.
Picture OverSewer(const Picture& mask, const Picture& sprite) {
  const Picture& sewer = assets::Get("Form5", "background");
  const int width = sprite.width + 2 * kSewerBorder;
  const int height = sprite.height + 2 * kSewerBorder;
  const int crop_left = 420;
  // Places the crop so that the sprite's bottom edge, kSewerBorder above the piece's bottom, lands
  // on the walkway: for a 140-high sprite, height is 164 and crop_top is 400 + 12 - 164 = 248. The
  // clamp keeps the crop inside the background.
  const int crop_top = std::clamp(kWalkwayY + kSewerBorder - height, 0, sewer.height - height);
  Picture piece{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) piece.pixels[static_cast<std::size_t>(y) * width + x] = sewer.At(crop_left + x, crop_top + y);
  }
  Canvas canvas(width, height, &piece);
  canvas.Clear();
  // The sprite goes in at the border offset, over the copied background piece.
  canvas.MaskedBlit(mask, sprite, kSewerBorder, kSewerBorder);
  return canvas.pixels();
}

// The size comes from the catalogue row, not from the loaded picture.
std::string SizeText(const CataloguedPicture& row) {
  return std::to_string(row.width) + " x " + std::to_string(row.height);
}

// The tiles of one sheet, one per source, in catalogue order.
std::vector<Tile> TilesOf(std::string_view sheet) {
  std::vector<Tile> tiles;
  for (std::string_view source : assets::SourcesOf(sheet)) {
    Tile tile;
    const CataloguedPicture* source_row = assets::FindInCatalogue(sheet, source);
    // Sources with no catalogue row get no tile.
    if (source_row == nullptr) continue;
    if (source_row->kind == PictureKind::Sprite) {
      const Picture& sprite = assets::Get(sheet, source);
      const Picture& mask = assets::Get(sheet, source_row->partner);
      tile.pictures = {sprite, mask, OverSewer(mask, sprite)};
      tile.label = std::string(source) + " + " + std::string(source_row->partner) + ", " + SizeText(*source_row);
    } else {
      std::string names;
      for (const CataloguedPicture& row : assets::Catalogue()) {
        // Every catalogue name that shares this source is listed, joined by " = ".
        if (row.sheet == sheet && row.source == source) names += (names.empty() ? "" : " = ") + std::string(row.name);
      }
      tile.pictures = {assets::Get(sheet, source)};
      tile.label = names + ", " + SizeText(*source_row);
    }
    for (const Picture& picture : tile.pictures) {
      tile.width += picture.width + (tile.width > 0 ? kGap : 0);
      tile.height = std::max(tile.height, picture.height);
    }
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

// Places tiles left to right, wrapping at the page width, and draws them when
// `page` is given; returns the height used below `top`.
int Flow(const std::vector<Tile>& tiles, const LabelFont& font, int top, Picture* page) {
  const int label_height = font.LineHeight() + 2;
  int x = kMargin;
  int y = top;
  int row_height = 0;
  for (const Tile& tile : tiles) {
    // The wrap happens only when the row already holds a tile, so a tile wider than the page still
    // gets a row to itself and is not pushed down forever.
    if (x > kMargin && x + tile.width > kPageWidth - kMargin) {
      x = kMargin;
      y += row_height + kMargin;
      row_height = 0;
    }
    if (page != nullptr) {
      int left = x;
      for (const Picture& picture : tile.pictures) {
        // Pictures are bottom-aligned within the tile's height.
        Paste(*page, picture, left, y + tile.height - picture.height);
        left += picture.width + kGap;
      }
      font.Draw(*page, x, y + tile.height + 2, tile.label, kLabelColour);
    }
    // A label wider than its pictures widens the tile's slot.
    x += std::max(tile.width, font.Width(tile.label)) + 2 * kMargin;
    row_height = std::max(row_height, tile.height + label_height);
  }
  return y + row_height - top;
}

}  // namespace

Picture DrawContactSheet(const LabelFont& font, const LabelFont& heading_font) {
  struct Section {
    std::string heading;
    std::vector<Tile> tiles;
  };
  std::vector<Section> sections;
  for (std::string_view sheet : assets::CatalogueSheets()) sections.push_back({std::string(sheet), TilesOf(sheet)});

  const int heading_height = heading_font.LineHeight() + 4;
  int height = kMargin;
  // First pass: each section's height comes from a dry run of Flow, so the page can be allocated
  // once with its final height.
  for (const Section& section : sections) height += heading_height + Flow(section.tiles, font, 0, nullptr) + kMargin;

  Picture page{kPageWidth, height, std::vector<std::uint32_t>(static_cast<std::size_t>(kPageWidth) * height, kPageColour)};
  int y = kMargin;
  for (const Section& section : sections) {
    heading_font.Draw(page, kMargin, y, section.heading, kHeadingColour);
    y += heading_height;
    // Second pass: Flow draws at the running y and returns the same height it measured.
    y += Flow(section.tiles, font, y, &page) + kMargin;
  }
  return page;
}
