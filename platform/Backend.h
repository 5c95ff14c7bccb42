// Backend: what the window system needs from the machine it runs on.
//
// Two backends exist: SdlBackend (real windows, the wall clock, the real
// keyboard) and HeadlessBackend (no windows, a virtual clock that tests
// advance, scripted keys). The window system and the game above it never
// know which one runs them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/GameClock.h"

class EventLoopWaker;
class Form;

// A point on the desktop, in the forms' pixels from its top-left corner (a
// device pixel divided by the window scale, so not always whole).
struct DesktopPoint {
  double x = 0, y = 0;
  bool operator==(const DesktopPoint&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The clock every timer, video and sound runs on.
  virtual GameClock& Clock() = 0;
  // Microseconds of game time since the backend started; never goes backwards.
  virtual std::int64_t NowMicros() const = 0;
  // Whether the key with this virtual-key code ('A', 'D', 'Q', 'E') is down,
  // whichever of the program's windows has the focus.
  virtual bool KeyDown(int virtual_key) const = 0;
  // The folder holding the executable, without a trailing separator.
  virtual std::string ProgramFolder() const = 0;
  // Whether another copy of the program is running for this user.
  virtual bool OtherCopyRunning() = 0;

  // A form became visible, was hidden, or is about to be destroyed.
  virtual void FormShown(Form& form) = 0;
  // A visible form was shown again: if another window covers it, it comes to
  // the front with the keyboard focus; in front already, nothing changes.
  virtual void FormShownAgain(Form& form) = 0;
  virtual void FormHidden(Form& form) = 0;
  virtual void FormDestroyed(Form& form) = 0;
  // The form's canvas must reach the screen now, not after the running handler.
  virtual void RefreshNow(Form& form) = 0;
  // The program ends: close every window and stop the event loop.
  virtual void Quit() = 0;
  // Where the top-left corner of the form's client area lies on the desktop,
  // when the backend knows better than the form's own layout (a window the
  // player moved); none means the place the layout asks for.
  virtual std::optional<DesktopPoint> ClientPlace(const Form&) const { return std::nullopt; }
  // What a video surface wakes when a frame arrives from another thread; null
  // when the loop needs no waking (the headless backend runs no loop).
  virtual std::shared_ptr<EventLoopWaker> VideoWaker() const { return nullptr; }
};
