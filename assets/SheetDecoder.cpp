// Decoding a sheet out of the picture pack; see SheetDecoder.h.
#include "assets/SheetDecoder.h"

#include <string>

#include "assets/Catalogue.h"
#include "assets/PicturePack.h"
#include "platform/DeveloperLog.h"

// The first byte of the pack linked into the program and the byte after its last; their difference
// is the pack's size.
extern "C" const std::uint8_t brennok_picture_pack[];
extern "C" const std::uint8_t brennok_picture_pack_end[];

namespace assets {
namespace {

// Each picture is owned through a unique_ptr, so the by_name pointers stay valid when the vector
// grows or the sheet is moved. emplace keeps the first picture given a name.
const Picture* AddPicture(DecodedSheet& sheet, std::string_view name, Picture picture) {
  sheet.pictures.push_back(std::make_unique<Picture>(std::move(picture)));
  sheet.by_name.emplace(std::string(name), sheet.pictures.back().get());
  return sheet.pictures.back().get();
}

void AddSource(DecodedSheet& sheet, const PackEntry& entry) {
  const CataloguedPicture* source_row = FindInCatalogue(entry.sheet, entry.source);
  // A source row is the catalogue row named like the source. A sprite source is named after the
  // sprite, so a match on a mask row is not decoded.
  if (source_row == nullptr || source_row->kind == PictureKind::Mask) return;
  RgbaImage image;
  if (!DecodeEntry(entry, source_row->width, source_row->height, image)) {
    developer_log::Write("picture " + std::string(entry.sheet) + "/" + std::string(entry.source),
                         "its packed data does not decode to the catalogued size");
    return;
  }
  // One figure image yields the sprite under the row's name and the mask under its partner's name.
  if (source_row->kind == PictureKind::Sprite) {
    AddPicture(sheet, source_row->name, SpritePicture(image));
    AddPicture(sheet, source_row->partner, MaskPicture(image));
    return;
  }
  const Picture* shared = AddPicture(sheet, source_row->name, PlainPicture(image));
  for (const CataloguedPicture& row : Catalogue()) {
    // Other names that show the same source get the same pointer; the row already added is skipped
    // by its name.
    if (row.sheet == entry.sheet && row.source == entry.source && row.name != entry.source) {
      sheet.by_name.emplace(std::string(row.name), shared);
    }
  }
}

}  // namespace

DecodedSheet DecodeSheet(std::span<const std::uint8_t> pack, std::string_view sheet) {
  DecodedSheet decoded;
  std::vector<PackEntry> entries;
  // On a broken index `entries` is empty, so the sheet comes back with no pictures: Find then
  // gives nullptr and Get aborts.
  if (!ReadPackIndex(pack, entries)) developer_log::Write("picture pack", "its index is broken");
  for (const PackEntry& entry : entries) {
    if (entry.sheet == sheet) AddSource(decoded, entry);
  }
  return decoded;
}

std::span<const std::uint8_t> LinkedPicturePack() {
  return {brennok_picture_pack, static_cast<std::size_t>(brennok_picture_pack_end - brennok_picture_pack)};
}

}  // namespace assets
