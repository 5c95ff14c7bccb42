// Writing and reading the picture pack; see PicturePack.h.
#include "assets/PicturePack.h"

#include <qoi.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace assets {
namespace {

// The eight bytes every pack opens with; ReadPackIndex compares them byte for byte, with no
// terminator. A QOI header is 14 bytes, with width and height as big-endian u32 at offsets 4 and
// 8.
constexpr std::string_view kMagic = "BRNKPACK";
constexpr std::size_t kQoiHeaderSize = 14;

// Writes the lowest byte first, so 0x01020304 becomes 04 03 02 01, the little-endian order the
// pack uses for its own numbers.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A name is one length byte and then its bytes, so it must be 1 to 255 bytes long;
// PackReader::Name refuses a zero length in turn.
bool PutName(std::vector<std::uint8_t>& out, std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  return true;
}

// Reads the pack front to back, refusing to step past its end.
class PackReader {
 public:
  explicit PackReader(std::span<const std::uint8_t> pack) : pack_(pack) {}

  // Compares `count` with the bytes left, not position_ + count with the size, so a huge length
  // read from a broken pack cannot overflow the sum. On failure the position does not move.
  bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (count > pack_.size() - position_) return false;
    out = pack_.subspan(position_, count);
    position_ += count;
    return true;
  }
  bool U8(std::uint8_t& out) {
    std::span<const std::uint8_t> bytes;
    if (!Bytes(1, bytes)) return false;
    out = bytes[0];
    return true;
  }
  bool U32(std::uint32_t& out) {
    std::span<const std::uint8_t> bytes;
    if (!Bytes(4, bytes)) return false;
    out = 0;
    // Builds the value from the last byte down, undoing PutU32: the bytes 04 03 02 01 give
    // 0x01020304.
    for (int i = 3; i >= 0; --i) out = (out << 8) | bytes[static_cast<std::size_t>(i)];
    return true;
  }
  bool Name(std::string_view& out) {
    std::uint8_t length = 0;
    std::span<const std::uint8_t> bytes;
    // The view points into the pack, so it is valid only while the pack's bytes are.
    if (!U8(length) || length == 0 || !Bytes(length, bytes)) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  bool AtEnd() const { return position_ == pack_.size(); }

 private:
  std::span<const std::uint8_t> pack_;
  std::size_t position_ = 0;
};

// QOI stores its header numbers big-endian, unlike the pack's own little-endian fields.
std::uint32_t BigEndianU32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

std::vector<std::uint8_t> EncodePack(const std::vector<SourceImage>& sources) {
  std::vector<std::uint8_t> pack(kMagic.begin(), kMagic.end());
  PutU32(pack, static_cast<std::uint32_t>(sources.size()));
  for (const SourceImage& source : sources) {
    const RgbaImage& image = source.image;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // The RGBA buffer must hold exactly four bytes per pixel: a 75 x 127 image needs 38100 bytes.
    // Any bad image or name empties the whole pack rather than writing part of it.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4) return {};
    if (!PutName(pack, source.sheet) || !PutName(pack, source.source)) return {};

    std::vector<std::uint8_t> data;
    // A figure keeps its alpha. A plain source drops it: bytes i*4 to i*4+2 of each pixel are
    // copied, so 8 bytes of a 2 x 1 image become 6.
    if (source.figure) {
      data = image.rgba;
    } else {
      data.reserve(pixels * 3);
      for (std::size_t i = 0; i < pixels; ++i) data.insert(data.end(), &image.rgba[i * 4], &image.rgba[i * 4 + 3]);
    }
    const qoi_desc desc{static_cast<unsigned>(image.width), static_cast<unsigned>(image.height),
                        static_cast<unsigned char>(source.figure ? 4 : 3), QOI_SRGB};
    int length = 0;
    // qoi_encode allocates with malloc and sets `length`, so the buffer goes to std::free. A null
    // result empties the pack.
    std::unique_ptr<void, decltype(&std::free)> encoded(qoi_encode(data.data(), &desc, &length), &std::free);
    if (!encoded) return {};
    PutU32(pack, static_cast<std::uint32_t>(length));
    const auto* bytes = static_cast<const std::uint8_t*>(encoded.get());
    pack.insert(pack.end(), bytes, bytes + length);
  }
  return pack;
}

bool ReadPackIndex(std::span<const std::uint8_t> pack, std::vector<PackEntry>& entries) {
  entries.clear();
  PackReader reader(pack);
  std::span<const std::uint8_t> magic;
  std::uint32_t count = 0;
  if (!reader.Bytes(kMagic.size(), magic) || std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0 ||
      !reader.U32(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    PackEntry entry;
    std::uint32_t length = 0;
    // A length that runs past the pack's end fails in Bytes. Every failure clears the entries read
    // so far.
    if (!reader.Name(entry.sheet) || !reader.Name(entry.source) || !reader.U32(length) ||
        !reader.Bytes(length, entry.qoi)) {
      entries.clear();
      return false;
    }
    entries.push_back(entry);
  }
  // Trailing bytes after the last entry empty the list, so a pack that declares entries then
  // reports failure.
  if (!reader.AtEnd()) entries.clear();
  return !entries.empty() || count == 0;
}

bool DecodeEntry(const PackEntry& entry, int width, int height, RgbaImage& out) {
  // `out` is reset first so that every failing path leaves it empty.
  out = RgbaImage{};
  // Check the size in the header first, so that garbage cannot ask for a huge image.
  if (entry.qoi.size() < kQoiHeaderSize || width <= 0 || height <= 0 ||
      BigEndianU32(entry.qoi.data() + 4) != static_cast<std::uint32_t>(width) ||
      BigEndianU32(entry.qoi.data() + 8) != static_cast<std::uint32_t>(height) ||
      entry.qoi.size() > static_cast<std::size_t>(INT32_MAX)) {
    return false;
  }
  qoi_desc desc{};
  std::unique_ptr<void, decltype(&std::free)> decoded(
      qoi_decode(entry.qoi.data(), static_cast<int>(entry.qoi.size()), &desc, 4), &std::free);
  if (!decoded) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(decoded.get());
  out.width = width;
  out.height = height;
  // The header matched width and height, so the decoded buffer holds width * height * 4 bytes.
  out.rgba.assign(bytes, bytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return true;
}

namespace {

// Gives one pixel for each four RGBA bytes, and hands pixel_of a pointer to that pixel's first
// byte.
template <typename PixelOf>
Picture Convert(const RgbaImage& image, PixelOf pixel_of) {
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.resize(image.rgba.size() / 4);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = pixel_of(&image.rgba[i * 4]);
  return picture;
}

}  // namespace

Picture PlainPicture(const RgbaImage& image) {
  return Convert(image, [](const std::uint8_t* p) { return Rgb(p[0], p[1], p[2]); });
}

Picture SpritePicture(const RgbaImage& image) {
  // An alpha below 128 becomes black; any other pixel keeps its colour.
  return Convert(image, [](const std::uint8_t* p) { return p[3] < kFigureAlpha ? 0u : Rgb(p[0], p[1], p[2]); });
}

Picture MaskPicture(const RgbaImage& image) {
  // An alpha below 128 becomes white (0x00FFFFFF); the figure becomes black.
  return Convert(image, [](const std::uint8_t* p) { return p[3] < kFigureAlpha ? 0x00FFFFFFu : 0u; });
}

}  // namespace assets
