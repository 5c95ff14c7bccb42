// Checking that every text in the SVG sources is written with glyphs the
// project's fonts really have.
//
// rsvg-convert would quietly draw a character that its font lacks with
// another font, or draw nothing. Before that can happen, this check reads the
// text of each source (the character data of <text> elements, with the
// font-family each one inherits), resolves the family through the project's
// fontconfig file, exactly as the renderer does, and reports a family that
// resolves to another font and every character the resolved font has no
// glyph for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct _FcConfig;

namespace picture_build {

// A piece of text and the font-family it is written in ("" when none is set).
struct SvgText {
  std::string family;
  std::u32string text;
};

// The texts of an SVG document, one per run of character data inside a
// <text> element; entities are decoded, markup and blank runs are skipped.
std::vector<SvgText> TextsOf(const std::string& svg);

class FontCheck {
 public:
  // Loads only the fonts listed in `fonts_conf`.
  explicit FontCheck(const std::filesystem::path& fonts_conf);
  ~FontCheck();
  FontCheck(const FontCheck&) = delete;
  FontCheck& operator=(const FontCheck&) = delete;

  bool ok() const { return config_ != nullptr; }

  // Problems of one text, each starting with `where`.
  std::vector<std::string> Check(const std::string& where, const SvgText& text) const;

  // Problems of every SVG under svg_dir.
  std::vector<std::string> CheckAll(const std::filesystem::path& svg_dir) const;

 private:
  _FcConfig* config_ = nullptr;
};

}  // namespace picture_build
