// X11Keyboard: the keyboard and the input focus as the X server sees them.
//
// SDL lets go of every key when the keyboard focus moves from one window to
// another, also between two of the program's own windows (the battle and its
// shop), and does not press them again when the focus arrives while the
// player still holds them. The SDL backend asks the X server about such keys
// instead. Each answer costs a round trip to the server; an answer is kept
// until Forget() (once per turn of the event loop), so an input tick asking
// for four keys costs one trip.
#pragma once

#include <span>

typedef struct _XDisplay Display;

class X11Keyboard {
 public:
  // Whether the letter key (0 for A to 25 for Z, by its place on the
  // keyboard, as SDL's scancodes) is held down.
  bool LetterDown(Display* display, int letter);
  // Whether the input focus is on one of `windows`, or on no program's
  // window: between the moment one of them hides and the window manager
  // gives the focus to another, it rests on nothing, on the screen or on a
  // window of the window manager's own, and a key held meanwhile is still
  // the player's, not another program's. A program's window is one the
  // window manager manages (it carries WM_STATE); without a window manager
  // any other window is another program's.
  bool FocusOnOursOrNone(Display* display, std::span<const unsigned long> windows);
  // The next questions ask the server again.
  void Forget() { keymap_read_ = focus_read_ = false; }

 private:
  bool keymap_read_ = false;
  char keymap_[32] = {};
  bool focus_read_ = false;
  unsigned long focus_ = 0;
};
