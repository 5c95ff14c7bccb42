#include "platform/sdl/X11PixelSender.h"

#include <SDL.h>

#include "platform/sdl/X11Window.h"

namespace {

// The number of the window's screen when the window takes our pixels as they
// are, or -1: only a 24-bit true-colour window of its screen's own depth,
// so that the screen's default GC draws into it.
int ScreenTakingOurPixels(XHandle x) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.visual || !attributes.screen) return -1;
  const Visual& visual = *attributes.visual;
  if (attributes.depth != 24 || attributes.depth != DefaultDepthOfScreen(attributes.screen) ||
      visual.red_mask != 0xff0000 || visual.green_mask != 0x00ff00 || visual.blue_mask != 0x0000ff)
    return -1;
  return XScreenNumberOfScreen(attributes.screen);
}

}  // namespace

bool X11PixelSender::Send(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
                          const std::vector<SDL_Rect>& rects) {
  long count = 0;
  for (const SDL_Rect& rect : rects) count += static_cast<long>(rect.w) * rect.h;
  if (count > kMostPixels) return false;
  const XHandle x = XOf(window);
  if (!x) return false;
  if (!asked_) screen_ = ScreenTakingOurPixels(x);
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
