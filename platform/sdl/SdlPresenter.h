// SdlPresenter: paints what changed on a form into its SDL window and sends
// exactly that to the display.
//
// The form is painted on the CPU straight into the window's own pixels (or,
// when they are laid out otherwise than 0x00RRGGBB, into a copy that SDL
// converts), rectangle by rectangle of what changed (see WindowDamage), each
// client pixel a block of scale x scale device pixels, and only those
// rectangles are sent: a few pixels inside the X requests themselves, with
// no wait (X11PixelSender); more as SDL's update rectangles, which its X11
// driver sends as one shared-memory image each, with one round trip for them
// all.
// At a scale above 1, where the X server can, it is painted at the form's
// own size instead and the server widens it into the window
// (X11ScaledWindow). When nothing changed, nothing is painted or sent. A
// window made larger than its form shows the form in its middle, on black.
#pragma once

#include <utility>
#include <vector>

#include "platform/FormPainter.h"
#include "platform/WindowDamage.h"
#include "platform/sdl/X11PixelSender.h"
#include "platform/sdl/X11ScaledWindow.h"

class Form;
struct SDL_Window;
struct SDL_Rect;

class SdlPresenter {
 public:
  // What the presenter keeps of one window.
  struct Shown {
    WindowDamage damage;
    const void* surface = nullptr;  // the window's pixels when last painted
    std::pair<int, int> inset;      // where the form sits in a window larger than it
    X11PixelSender small_changes;   // sends a picture that changed little
    X11ScaledWindow widened;        // at a scale above 1, the X server widens the pixels
  };

  SdlPresenter();
  ~SdlPresenter();
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  void SetScale(int scale) { scale_ = scale; }
  FormPainter& Painter() { return painter_; }

  // Paints and sends what changed on `form` since `shown` was last presented.
  void Present(Form& form, SDL_Window* window, Shown& shown);

 private:
  // Where the form's corner sits in a window of that size: in its middle
  // when the window is larger than the form at the scale.
  std::pair<int, int> Inset(const FormLayout& layout, int window_width, int window_height) const;
  // At a scale above 1: paints what changed at the form's own size and has
  // the X server widen it (X11ScaledWindow); false when it cannot.
  bool PresentWidenedByServer(Form& form, SDL_Window* window, Shown& shown);

  int scale_ = 1;
  FormPainter painter_;
  Picture frame_;  // the form painted here first when the window's pixels are laid out otherwise
  std::vector<SDL_Rect> rects_;
};
