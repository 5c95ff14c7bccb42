#include "platform/sdl/X11EventWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <ctime>

#include "platform/sdl/X11Window.h"

X11EventWait::X11EventWait() : wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

X11EventWait::~X11EventWait() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void X11EventWait::Wake() const {
  if (wake_fd_ < 0) return;
  const std::uint64_t one = 1;
  // Only a counter at its top refuses this, and that wakes the loop as well.
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

X11EventWait::Outcome X11EventWait::Wait(SDL_Window* window, std::int64_t micros) {
  const XHandle x = XOf(window);
  if (!x || wake_fd_ < 0) return Outcome::kUnavailable;
  // Sends the requests still in Xlib's buffer, and finds events already read
  // (a round trip reads those that came before its answer).
  if (XPending(x.display) > 0) return Outcome::kReady;
  pollfd sources[2] = {{ConnectionNumber(x.display), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const timespec timeout{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000 * 1000)};
  const int ready = ppoll(sources, 2, &timeout, nullptr);
  if (ready == 0) return Outcome::kTimedOut;
  if (sources[1].revents & POLLIN) {
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_fd_, &wakes, sizeof wakes);
  }
  return Outcome::kReady;  // also an interrupted poll: a signal may have asked SDL to quit
}
