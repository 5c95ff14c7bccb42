// Looking up the built-in pictures; see Pictures.h.
//
// The picture pack is linked into the program (PicturePack.S). A sheet is
// decoded from it the first time one of its pictures is asked for; the decoded
// pictures are kept until the program ends, so the references handed out stay
// valid. A mutex guards the first decode of each sheet.
#include "assets/Pictures.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "assets/Catalogue.h"
#include "assets/PicturePack.h"

extern "C" const std::uint8_t brennok_picture_pack[];
extern "C" const std::uint8_t brennok_picture_pack_end[];

namespace assets {
namespace {

// The decoded pictures of one sheet, by picture name. Names that share a
// source point at the same picture.
struct DecodedSheet {
  std::vector<std::unique_ptr<Picture>> pictures;
  std::map<std::string, const Picture*, std::less<>> by_name;
};

void AddPicture(DecodedSheet& sheet, const CataloguedPicture& row, Picture picture) {
  if (picture.width != row.width || picture.height != row.height) return;
  sheet.pictures.push_back(std::make_unique<Picture>(std::move(picture)));
  sheet.by_name.emplace(std::string(row.name), sheet.pictures.back().get());
}

// Decodes every source of `sheet_name` found in the pack; a source that is
// missing or broken leaves its pictures out.
std::unique_ptr<DecodedSheet> DecodeSheet(std::span<const std::uint8_t> pack, std::string_view sheet_name) {
  auto sheet = std::make_unique<DecodedSheet>();
  std::vector<PackEntry> entries;
  ReadPackIndex(pack, entries);
  for (const PackEntry& entry : entries) {
    if (entry.sheet != sheet_name) continue;
    const CataloguedPicture* source_row = FindInCatalogue(entry.sheet, entry.source);
    std::vector<const CataloguedPicture*> rows;
    for (const CataloguedPicture& row : Catalogue()) {
      if (row.sheet == sheet_name && row.source == entry.source) rows.push_back(&row);
    }
    if (rows.empty()) continue;
    RgbaImage image;
    if (!DecodeEntry(entry, rows.front()->width, rows.front()->height, image)) continue;
    const bool figure = source_row != nullptr && source_row->kind == PictureKind::Sprite;
    const Picture* shared = nullptr;
    for (const CataloguedPicture* row : rows) {
      if (row->kind == PictureKind::Mask) {
        AddPicture(*sheet, *row, MaskPicture(image));
      } else if (figure) {
        AddPicture(*sheet, *row, SpritePicture(image));
      } else if (shared != nullptr) {
        sheet->by_name.emplace(std::string(row->name), shared);
      } else {
        AddPicture(*sheet, *row, PlainPicture(image));
        shared = sheet->pictures.back().get();
      }
    }
  }
  return sheet;
}

std::span<const std::uint8_t> LinkedPack() {
  return {brennok_picture_pack, static_cast<std::size_t>(brennok_picture_pack_end - brennok_picture_pack)};
}

}  // namespace

const Picture* Find(std::string_view sheet, std::string_view name) {
  const CataloguedPicture* row = FindInCatalogue(sheet, name);
  if (row == nullptr) return nullptr;

  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<DecodedSheet>, std::less<>> sheets;
  const std::lock_guard lock(mutex);
  auto loaded = sheets.find(row->sheet);
  if (loaded == sheets.end()) {
    loaded = sheets.emplace(std::string(row->sheet), DecodeSheet(LinkedPack(), row->sheet)).first;
  }
  const auto picture = loaded->second->by_name.find(name);
  return picture == loaded->second->by_name.end() ? nullptr : picture->second;
}

const Picture& Get(std::string_view sheet, std::string_view name) {
  const Picture* picture = Find(sheet, name);
  if (picture == nullptr) {
    std::fprintf(stderr, "no built-in picture %.*s %.*s\n", static_cast<int>(sheet.size()), sheet.data(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return *picture;
}

}  // namespace assets
