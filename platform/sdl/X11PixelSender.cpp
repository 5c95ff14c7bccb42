/*
 * Sends small changed rectangles of a window's pixels inside X requests, asking only once whether
 * the window takes them as laid out and keeping its screen number in screen_.
 */
#include "platform/sdl/X11PixelSender.h"

#include <SDL.h>

#include "platform/sdl/X11Window.h"

bool X11PixelSender::Send(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                          const std::vector<SDL_Rect>& rects) {
  long count = 0;
  for (const SDL_Rect& rect : rects) count += static_cast<long>(rect.w) * rect.h;
  // Counts all rects together: two 256x128 rects make 65536, which passes; a single pixel more
  // returns false before any X call.
  if (count > kMostPixels) return false;
  const XHandle x = XOf(window);
  if (!x) return false;
  if (!asked_) {
    const std::optional<XWindowAttributes> attributes = TakesOurPixels(x);
    screen_ = attributes ? XScreenNumberOfScreen(attributes->screen) : -1;
  }
  // Set even when the answer was -1, so a refusing window is never asked again.
  asked_ = true;
  if (screen_ < 0) return false;

  XImage image;
  if (!DescribePixels(image, const_cast<std::uint32_t*>(pixels), width, height, pitch)) return false;

  GC gc = DefaultGC(x.display, screen_);
  for (const SDL_Rect& rect : rects)
    XPutImage(x.display, x.window, gc, &image, rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.w),
              static_cast<unsigned>(rect.h));
  XFlush(x.display);  // shown now, not when the event loop next looks for events
  return true;
}
