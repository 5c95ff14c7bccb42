#include "platform/sdl/X11Keyboard.h"

#include <X11/Xlib.h>

#include "platform/sdl/X11Window.h"

#include <algorithm>

namespace {

// The keys A to Z by their place on the keyboard: the Linux input codes
// (X servers number keys 8 above them), the layout SDL's scancodes follow.
constexpr unsigned char kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kFirstKeycode = 8;

// Whether the window manager manages `window` as a program's window.
bool Managed(Display* display, ::Window window) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", True);
  if (wm_state == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &items, &left, &data);
  if (data) XFree(data);
  return status == Success && type != None;
}

}  // namespace

bool X11Keyboard::LetterDown(Display* display, int letter) {
  if (!display || letter < 0 || letter >= 26) return false;
  if (!keymap_read_) {
    XQueryKeymap(display, keymap_);
    keymap_read_ = true;
  }
  const int keycode = kLetterCodes[letter] + kFirstKeycode;
  return (keymap_[keycode / 8] >> (keycode % 8)) & 1;
}

bool X11Keyboard::FocusOnOursOrNone(Display* display, std::span<const unsigned long> windows) {
  if (!display) return false;
  if (!focus_read_) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    focus_ = focus;
    focus_read_ = true;
  }
  if (focus_ == None || focus_ == PointerRoot || focus_ == DefaultRootWindow(display)) return true;
  if (std::find(windows.begin(), windows.end(), focus_) != windows.end()) return true;
  return WindowManagerRuns(display) && !Managed(display, focus_);
}
