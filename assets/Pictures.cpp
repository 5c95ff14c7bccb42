// Looking up the built-in pictures; see Pictures.h.
//
// A sheet is decoded from the linked picture pack the first time one of its
// pictures is asked for; the decoded pictures are kept until the program ends,
// so the references handed out stay valid. A mutex guards the first decode of
// each sheet.
#include "assets/Pictures.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "assets/Catalogue.h"
#include "assets/SheetDecoder.h"

namespace assets {

const Picture* Find(std::string_view sheet, std::string_view name) {
  const CataloguedPicture* row = FindInCatalogue(sheet, name);
  if (row == nullptr) return nullptr;

  static std::mutex mutex;
  static std::map<std::string, DecodedSheet, std::less<>> sheets;
  const std::lock_guard lock(mutex);
  auto loaded = sheets.find(row->sheet);
  if (loaded == sheets.end()) {
    loaded = sheets.emplace(std::string(row->sheet), DecodeSheet(LinkedPicturePack(), row->sheet)).first;
  }
  const auto picture = loaded->second.by_name.find(name);
  return picture == loaded->second.by_name.end() ? nullptr : picture->second;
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
