// TextRenderer: draws label captions in the game's built-in serif font.
//
// The font (Liberation Serif, metrically the same as Times New Roman, with
// Cyrillic) is compiled into the program, so captions never depend on the
// fonts installed on the machine. Sizes are in points at 96 dots per inch.
// Rendered captions are kept, so a caption that does not change costs nothing;
// the money display shows a new caption with every kill, so once the store is
// full it is emptied and fills again with the captions in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Control.h"

// A caption as coverage values (0 transparent .. 255 opaque), to be drawn in
// the label's colour.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

class TextRenderer {
 public:
  // Draws with the built-in font.
  TextRenderer();
  // Draws with the font file held in `font` (which must outlive the
  // renderer); a font that cannot be opened gives empty captions.
  explicit TextRenderer(std::span<const unsigned char> font);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The caption laid out for a label `box_width` pixels wide: wrapped at that
  // width if asked, lines aligned as asked. Empty when the font is unusable.
  // The mask stays valid until the next call.
  const TextMask& Render(const std::string& utf8, double points, Alignment alignment,
                         bool word_wrap, int box_width);

  static constexpr std::size_t kMostKeptCaptions = 256;
  std::size_t KeptCaptions() const { return cache_.size(); }

 private:
  struct FontHandle;
  FontHandle* FontFor(int pixel_size);

  std::span<const unsigned char> font_file_;
  bool ready_ = false;
  std::map<int, FontHandle*> fonts_;
  std::map<std::tuple<std::string, double, Alignment, bool, int>, TextMask> cache_;
};
