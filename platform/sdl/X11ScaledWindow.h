// X11ScaledWindow: at a window scale above 1, the X server widens the form's
// pixels into blocks.
//
// Widening in the game writes scale x scale device pixels for each of the
// form's and sends them all: 18 MB a picture at scale 3, which the menu's
// video did 25 times a second. Here the form is painted at its own size, the
// changed parts go to a pixmap of that size on the X server, and the server
// composites them into the window through a scaling transform with
// nearest-neighbour filtering (RENDER): on a desktop with a GPU, the GPU's
// work. Every client pixel becomes a block of scale x scale device pixels of
// its colour, as the game's own widening makes it.
//
// Used only for a 24-bit true-colour X window of its screen's depth, on a
// server with RENDER; for any other window the caller widens the pixels
// itself. The server's resources are freed by Release(), which must come
// before the window is destroyed (the server frees a window's pictures with
// it) and comes when it is hidden, so a hidden window holds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Picture.h"

struct SDL_Window;

class X11ScaledWindow {
 public:
  X11ScaledWindow();
  ~X11ScaledWindow();
  X11ScaledWindow(const X11ScaledWindow&) = delete;
  X11ScaledWindow& operator=(const X11ScaledWindow&) = delete;

  // Whether the server widens for `window`, the window of a form of `width`
  // x `height` client pixels at `scale` (above 1); prepares it the first time
  // and after Release(), and then sets `fresh`: the window's pixels are unknown.
  bool Ready(SDL_Window* window, int width, int height, int scale, bool& fresh);
  // The form's pixels at its own size, kept between pictures. After Ready().
  PixelTarget Pixels();
  // Sends `rects` (client pixels) of Pixels() and has the server widen them
  // into the window with the form's corner at `inset` (device pixels); with
  // `black`, the whole window is first filled with black.
  void Show(const std::vector<PixelRect>& rects, std::pair<int, int> inset, bool black);
  // Frees the server's resources and the pixels; Ready() makes them again.
  void Release();

 private:
  // Where the form's pixels are: shared with the server, or pixels_.
  std::uint32_t* Memory();

  struct Server;  // what the X server holds for the window
  std::unique_ptr<Server> server_;
  std::vector<std::uint32_t> pixels_;  // when the server cannot share memory
  bool refused_ = false;  // the server cannot, for this window
};
