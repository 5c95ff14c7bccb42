// X11EventWait: the event loop's sleep on its X connection.
//
// SDL's own wait asks the X connection for events four or five times each
// time it wakes, and gathers its other sources besides, even when the wake
// is only a timer's: one system call after another, 150 times a second
// while a battle runs. This sleep costs two: Xlib's look at what has come
// (which also sends what is waiting to go), then one poll of the connection
// and of a wake-up counter, to the microsecond. The loop gathers SDL's
// events only when the poll says something came.
#pragma once

#include <cstdint>

struct SDL_Window;

class X11EventWait {
 public:
  enum class Outcome {
    kTimedOut,     // nothing came
    kReady,        // something came: an X event, a wake, a signal
    kUnavailable,  // not an X window, or no wake-up counter: wait SDL's way
  };

  X11EventWait();
  ~X11EventWait();
  X11EventWait(const X11EventWait&) = delete;
  X11EventWait& operator=(const X11EventWait&) = delete;

  // Any thread: ends the sleep under way, or the next one at once.
  void Wake() const;

  // Sleeps at most `micros` on the X connection of `window`.
  Outcome Wait(SDL_Window* window, std::int64_t micros);

 private:
  int wake_fd_ = -1;  // an eventfd; -1 when none could be made
};
