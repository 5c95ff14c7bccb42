// The packed form in which the game carries its pictures.
//
// The picture build renders every SVG source, thresholds it and stores it in
// one pack that is linked into the program. A pack is a short index followed by
// one QOI image per source:
//
//   "BRNKPACK", entry count (u32)
//   per entry: sheet length (u8), sheet, source length (u8), source,
//              image length (u32), QOI image
//
// Numbers are little-endian. A plain source is an opaque RGB image; a figure
// source is RGBA whose alpha is exactly 255 on the figure and 0 around it, with
// black colour there, so the sprite and the mask come out of one image and one
// threshold. Reading checks every length and size, so a broken pack yields
// "no picture", never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Picture.h"
#include "platform/PngFile.h"

namespace assets {

// A rendered pixel whose alpha reaches this value belongs to the figure.
constexpr std::uint8_t kFigureAlpha = 128;

struct SourceImage {
  std::string sheet;
  std::string source;
  bool figure = false;  // true: RGBA with a 0/255 alpha; false: opaque
  RgbaImage image;
};

// Builds a pack from thresholded sources. Returns an empty vector when an image
// cannot be encoded (an empty image, a name longer than 255 bytes).
std::vector<std::uint8_t> EncodePack(const std::vector<SourceImage>& sources);

// One still-compressed source inside a pack; the views point into the pack.
struct PackEntry {
  std::string_view sheet;
  std::string_view source;
  std::span<const std::uint8_t> qoi;
};

// Lists a pack's entries. Returns false, with `entries` empty, on a broken pack.
bool ReadPackIndex(std::span<const std::uint8_t> pack, std::vector<PackEntry>& entries);

// Decodes an entry that must be `width` x `height`. Returns false, with `out`
// empty, when the data is broken or has another size.
bool DecodeEntry(const PackEntry& entry, int width, int height, RgbaImage& out);

// The pictures a decoded source yields.
Picture PlainPicture(const RgbaImage& image);   // the colours; alpha ignored
Picture SpritePicture(const RgbaImage& image);  // figure colours on pure black
Picture MaskPicture(const RgbaImage& image);    // pure black figure on pure white

}  // namespace assets
