/*
 * Paints the parts of a form that changed into its SDL window and sends only those parts to the
 * display. Present first tries the server-widened path when the scale is above 1, and otherwise
 * falls back to the window's own surface. On that path it finds where the form sits, decides
 * whether the whole picture must be repainted, and paints each damaged rectangle either straight
 * into the surface or into frame_ for SDL to convert. It then sends the rectangles through
 * small_changes or through SDL's update rectangles. Shown carries each window's damage, inset and
 * surface from one call to the next.
 */
#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Form.h"

SdlPresenter::SdlPresenter() = default;
SdlPresenter::~SdlPresenter() = default;

// Halves the spare room on each axis, never below 0. For example, a window 700 wide holding a form
// 320 wide at scale 2 gets (700 - 640) / 2 = 30, and a narrower window gets 0.
std::pair<int, int> SdlPresenter::Inset(const FormLayout& layout, int window_width, int window_height) const {
  return {std::max(0, (window_width - layout.client_width * scale_) / 2),
          std::max(0, (window_height - layout.client_height * scale_) / 2)};
}

void SdlPresenter::Present(Form& form, SDL_Window* window, Shown& shown) {
  if (scale_ > 1 && PresentWidenedByServer(form, window, shown)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  // A window made larger than its form (by a window manager that resizes
  // fixed-size windows anyway) shows the picture in its middle on black.
  const FormLayout& layout = form.Layout();
  const std::pair inset = Inset(layout, surface->w, surface->h);
  // A new surface or a moved inset leaves the window's old pixels out of step with the form, so
  // the whole form is painted again.
  if (inset != shown.inset || surface != shown.surface) shown.damage.MarkStale();
  shown.inset = inset;
  shown.surface = surface;
  // The black fill is only needed when the whole form is repainted and it does not cover the
  // window.
  const bool fill = shown.damage.Stale() && inset != std::pair{0, 0};
  if (fill) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  DamageList damage = shown.damage.Take(form, painter_.PointerArea(form));
  // The clip is in client pixels: the surface beyond the inset, divided by the scale, so painting
  // never runs past the surface's edge.
  damage.Clip({0, 0, (surface->w - inset.first) / scale_, (surface->h - inset.second) / scale_});
  if (damage.Empty() && !fill) return;

  // Pixels are written in place only when the surface already uses the painter's layout and needs
  // no locking.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface);
  SDL_Surface* source = nullptr;
  if (direct) {
    // The pitch is in bytes and each pixel is 4 bytes, so pitch / 4 is the row stride in pixels.
    auto* corner = static_cast<std::uint32_t*>(surface->pixels) + inset.second * (surface->pitch / 4) + inset.first;
    const PixelTarget target{corner, surface->w - inset.first, surface->h - inset.second, surface->pitch / 4};
    for (const PixelRect& area : damage.Rects()) painter_.Paint(form, target, area, scale_);
  } else {
    // Another pixel layout: paint our own copy, then let SDL convert those parts.
    frame_.width = layout.client_width * scale_;
    frame_.height = layout.client_height * scale_;
    frame_.pixels.resize(static_cast<std::size_t>(frame_.width) * frame_.height);
    const PixelTarget target{frame_.pixels.data(), frame_.width, frame_.height, frame_.width};
    for (const PixelRect& area : damage.Rects()) painter_.Paint(form, target, area, scale_);
    source = SDL_CreateRGBSurfaceWithFormatFrom(frame_.pixels.data(), frame_.width, frame_.height, 32,
                                                frame_.width * 4, SDL_PIXELFORMAT_XRGB8888);
    if (!source) {
      shown.damage.MarkStale();  // nothing reached the window: paint it whole next time
      return;
    }
  }
  rects_.clear();
  for (const PixelRect& area : damage.Rects()) {
    // Converts client pixels to device pixels; for example, left 10 and right 20 at scale 2 give x
    // 20 and width 20.
    SDL_Rect rect{area.left * scale_, area.top * scale_, (area.right - area.left) * scale_,
                  (area.bottom - area.top) * scale_};
    SDL_Rect target{rect.x + inset.first, rect.y + inset.second, rect.w, rect.h};
    if (source) SDL_BlitSurface(source, &rect, surface, &target);
    rects_.push_back(target);
  }
  if (source) SDL_FreeSurface(source);
  // After a fill the whole surface changed, so the whole window is sent.
  if (fill) {
    SDL_UpdateWindowSurface(window);
  } else if (!direct || !shown.small_changes.Send(window, static_cast<const std::uint32_t*>(surface->pixels),
                                                  surface->w, surface->h, surface->pitch / 4, rects_)) {
    SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size()));
  }
}

bool SdlPresenter::PresentWidenedByServer(Form& form, SDL_Window* window, Shown& shown) {
  const FormLayout& layout = form.Layout();
  bool fresh = false;
  // When Ready fails, Present falls back to the surface path; fresh reports whether the widened
  // target was just made.
  if (!shown.widened.Ready(window, layout.client_width, layout.client_height, scale_, fresh)) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const std::pair inset = Inset(layout, width, height);
  // A non-null surface means the previous present used the surface path, so this switch repaints
  // the whole form.
  if (fresh || inset != shown.inset || shown.surface) shown.damage.MarkStale();
  shown.inset = inset;
  shown.surface = nullptr;  // SDL's pixels for the window are not the ones shown
  const bool fill = shown.damage.Stale() && inset != std::pair{0, 0};
  DamageList damage = shown.damage.Take(form, painter_.PointerArea(form));
  // Painted at the form's own size here, so the clip is the unscaled client area.
  damage.Clip({0, 0, layout.client_width, layout.client_height});
  if (damage.Empty() && !fill) return true;
  const PixelTarget pixels = shown.widened.Pixels();
  for (const PixelRect& area : damage.Rects()) painter_.Paint(form, pixels, area);
  shown.widened.Show(damage.Rects(), inset, fill);
  return true;
}
