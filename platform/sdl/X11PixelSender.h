// X11PixelSender: sends the few pixels a picture changed to the X server
// inside the request itself, without waiting for it.
//
// SDL sends a window's pixels as a shared-memory image and then waits for the
// X server to have read them (a round trip: the same memory is painted again
// for the next picture). When a picture changes only a little (the clip bar
// one column shorter, a figure one step further, 64 times a second while
// firing), that wait costs more than the pixels. Those go in the request:
// Xlib copies them into its buffer at once, so the window's pixels are free
// to be painted again and nothing waits. Larger changes still go SDL's way,
// where sharing the memory saves copying them.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Rect;
struct SDL_Window;

class X11PixelSender {
 public:
  // The most device pixels one picture sends in its requests (256 KB): to
  // copy more costs about what the round trip does, some 50 microseconds.
  static constexpr long kMostPixels = 64 * 1024;

  // Sends the `rects` of `pixels` (0x00RRGGBB, `pitch` pixels a row, the
  // whole window `width` x `height`) to `window`'s X window. False, sending
  // nothing, when they are too many pixels for a request, or the window is
  // not an X window whose pixels are laid out that way: then the caller
  // sends them.
  bool Send(SDL_Window* window, const std::uint32_t* pixels, int width, int height, int pitch,
            const std::vector<SDL_Rect>& rects);

 private:
  // Whether the window takes our pixels as they are, asked once: the number
  // of its screen, whose default GC draws into it, or -1 when it does not.
  bool asked_ = false;
  int screen_ = -1;
};
