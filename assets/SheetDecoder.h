// Decoding one sheet's pictures out of a picture pack.
//
// Every source of the sheet found in the pack is decoded and turned into the
// pictures the catalogue names after it: a plain picture (shared by all the
// names that show it), or a sprite and its mask. A source that is missing,
// broken or of the wrong size leaves its pictures out; nothing else fails.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Picture.h"

namespace assets {

struct DecodedSheet {
  std::vector<std::unique_ptr<Picture>> pictures;
  std::map<std::string, const Picture*, std::less<>> by_name;  // names that share a source share a picture
};

DecodedSheet DecodeSheet(std::span<const std::uint8_t> pack, std::string_view sheet);

// The picture pack linked into the program.
std::span<const std::uint8_t> LinkedPicturePack();

}  // namespace assets
