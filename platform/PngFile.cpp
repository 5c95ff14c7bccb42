/*
 * Wraps libpng's simplified png_image API. ReadPng decodes any PNG into one 8-bit RGBA buffer.
 * Both writers first turn a Picture's 0x00RRGGBB pixels into packed RGB bytes through RgbBytes,
 * then let libpng encode them to a file or to memory.
 */
#include "platform/PngFile.h"

#include <png.h>

bool ReadPng(const std::string& path, RgbaImage& out) {
  // Cleared first, so `out` is empty on every failure path below.
  out = RgbaImage{};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(buffer);
  return true;
}

namespace {

// The picture's pixels as the RGB bytes the PNG holds, and its description.
std::vector<std::uint8_t> RgbBytes(const Picture& picture, png_image& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (std::uint32_t p : picture.pixels) {
    // Top byte dropped: 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  image = png_image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return rgb;
}

}  // namespace

bool WritePng(const Picture& picture, const std::string& path) {
  // A picture with no pixels cannot be written, so it fails before libpng is called.
  if (picture.width <= 0 || picture.height <= 0) return false;
  png_image image;
  const std::vector<std::uint8_t> rgb = RgbBytes(picture, image);
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  png_image image;
  const std::vector<std::uint8_t> rgb = RgbBytes(picture, image);
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only reports the needed byte count in `size`. The second
  // writes into a buffer of that size, and the resize trims it to the bytes actually written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  png.resize(size);
  return png;
}
