/*
 * Turns UTF-8 captions into 8-bit coverage masks with SDL_ttf, opening the in-memory font once per
 * pixel size and keeping each finished mask under the full set of layout inputs. Render converts
 * points to pixels, gets the font for that size from FontFor, renders white text, converts it to
 * ARGB8888 and keeps only the alpha byte of each pixel. The TTF_Init result from the constructor
 * gates every font opening, and the destructor closes every font before calling TTF_Quit.
 */
#include "platform/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <string>

#include "platform/DeveloperLog.h"

// The font file, linked in by BuiltinFont.S.
extern "C" const unsigned char brennok_serif_font[];
extern "C" const unsigned char brennok_serif_font_end[];

struct TextRenderer::FontHandle {
  TTF_Font* font = nullptr;
};

TextRenderer::TextRenderer()
    : TextRenderer(std::span<const unsigned char>(brennok_serif_font, brennok_serif_font_end)) {}

TextRenderer::TextRenderer(std::span<const unsigned char> font) : font_file_(font) {
  ready_ = TTF_Init() == 0;
  if (!ready_) developer_log::Write("font", TTF_GetError());
}

TextRenderer::~TextRenderer() {
  for (auto& [size, handle] : fonts_) {
    if (handle->font) TTF_CloseFont(handle->font);
    delete handle;
  }
  if (ready_) TTF_Quit();
}

TextRenderer::FontHandle* TextRenderer::FontFor(int pixel_size) {
  // A size whose font failed to open still gets a handle, with a null font, so the failure is
  // logged once and never retried.
  auto [it, inserted] = fonts_.try_emplace(pixel_size, nullptr);
  if (inserted) {
    it->second = new FontHandle;
    if (ready_) {
      // At 72 dots per inch SDL_ttf's point size is the pixel size.
      SDL_RWops* data = SDL_RWFromConstMem(font_file_.data(), static_cast<int>(font_file_.size()));
      if (data) it->second->font = TTF_OpenFontRW(data, 1, pixel_size);
      if (!it->second->font) developer_log::Write("font at " + std::to_string(pixel_size) + " pixels", TTF_GetError());
    }
  }
  return it->second;
}

const TextMask& TextRenderer::Render(const std::string& utf8, double points, Alignment alignment,
                                     bool word_wrap, int box_width) {
  auto key = std::make_tuple(utf8, points, alignment, word_wrap, box_width);
  // When the store is full and a new key arrives, the whole store is emptied at once. That drops
  // every mask handed out earlier, which is why a mask is valid only until the next call.
  if (cache_.size() >= kMostKeptCaptions && !cache_.contains(key)) cache_.clear();
  auto [it, inserted] = cache_.try_emplace(key);
  // An empty string, and any failure below, leaves the freshly inserted entry as an empty mask, so
  // a failing caption also costs nothing the next time.
  if (!inserted || utf8.empty()) return it->second;

  // For example, 12 points gives 12 * 96 / 72 = 16 pixels, and 9 points gives 12.
  const int pixel_size = static_cast<int>(std::lround(points * 96.0 / 72.0));
  TTF_Font* font = FontFor(pixel_size)->font;
  if (!font) return it->second;
  TTF_SetFontWrappedAlign(font, alignment == Alignment::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                : alignment == Alignment::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                 : TTF_WRAPPED_ALIGN_RIGHT);
  const SDL_Color white{255, 255, 255, 255};
  // The wrap width is raised to at least 1, so a zero or negative box width never reaches SDL_ttf.
  SDL_Surface* rendered = word_wrap
      ? TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, static_cast<Uint32>(std::max(box_width, 1)))
      : TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  if (!rendered) return it->second;
  // After conversion the alpha sits in the top byte of each 32-bit pixel, whatever format SDL_ttf
  // returned, so row[x] >> 24 is the coverage.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) return it->second;

  TextMask& mask = it->second;
  mask.width = argb->w;
  mask.height = argb->h;
  mask.coverage.resize(static_cast<std::size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y) {
    // The pitch is in bytes and may be wider than width * 4, so each row is found from a byte
    // pointer.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      mask.coverage[static_cast<std::size_t>(y) * argb->w + x] = static_cast<std::uint8_t>(row[x] >> 24);
  }
  SDL_FreeSurface(argb);
  return mask;
}
