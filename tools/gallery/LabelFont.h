// LabelFont: writes short labels onto pictures, for the gallery's contact sheet.
//
// A developer tool only: it reads an installed TrueType font through SDL_ttf
// at run time, which the game itself never does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Picture.h"

struct _TTF_Font;

class LabelFont {
 public:
  LabelFont(const std::string& font_path, int point_size);
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

  bool ok() const { return font_ != nullptr; }
  int LineHeight() const;
  int Width(const std::string& text) const;  // in pixels, 0 without a font

  // Draws UTF-8 `text` with its top-left corner at (x, y), blended in `colour`.
  void Draw(Picture& target, int x, int y, const std::string& text, std::uint32_t colour) const;

 private:
  _TTF_Font* font_ = nullptr;
  bool initialised_ = false;
};
