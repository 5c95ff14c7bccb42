// Label text through SDL_ttf; see LabelFont.h.
#include "tools/gallery/LabelFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

// When TTF_Init fails the constructor leaves both members unset, so ok() is false and the
// destructor does nothing; when only the font fails to open, initialised_ stays true so the
// destructor still balances the successful TTF_Init.
LabelFont::LabelFont(const std::string& font_path, int point_size) {
  // TTF_Init counts its calls; each font holds the library open once.
  if (TTF_Init() != 0) return;
  initialised_ = true;
  font_ = TTF_OpenFont(font_path.c_str(), point_size);
}

LabelFont::~LabelFont() {
  // The font is closed before TTF_Quit, because it belongs to the library session that TTF_Quit
  // may end.
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (initialised_) TTF_Quit();
}

int LabelFont::LineHeight() const { return font_ != nullptr ? TTF_FontLineSkip(font_) : 0; }

int LabelFont::Width(const std::string& text) const {
  int width = 0;
  if (font_ == nullptr || TTF_SizeUTF8(font_, text.c_str(), &width, nullptr) != 0) return 0;
  return width;
}

void LabelFont::Draw(Picture& target, int x, int y, const std::string& text, std::uint32_t colour) const {
  if (font_ == nullptr || text.empty()) return;
  // The text is rendered in white and only its alpha is used below; the requested colour is
  // applied in the blend.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), white);
  if (rendered == nullptr) return;
  // In ARGB8888 the alpha sits in the top byte of each 32-bit pixel, which is what the shift by 24
  // reads.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (surface == nullptr) return;
  SDL_LockSurface(surface);
  for (int row = 0; row < surface->h; ++row) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                             row * surface->pitch);
    for (int column = 0; column < surface->w; ++column) {
      const int tx = x + column;
      const int ty = y + row;
      // Pixels are clipped one by one, so a label that runs off the picture still draws its
      // visible part.
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      const std::uint32_t alpha = src[column] >> 24;
      std::uint32_t& dst = target.pixels[static_cast<std::size_t>(ty) * target.width + tx];
      std::uint32_t blended = 0;
      // Only the low three bytes are blended, and `blended` starts at zero, so the top byte of the
      // target pixel is cleared. Example: over 200, under 0, alpha 128 gives (200*128 + 0*127)/255
      // = 100.
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t over = (colour >> shift) & 0xFF;
        const std::uint32_t under = (dst >> shift) & 0xFF;
        blended |= ((over * alpha + under * (255 - alpha)) / 255) << shift;
      }
      dst = blended;
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
}
