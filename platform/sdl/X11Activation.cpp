#include "platform/sdl/X11Activation.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

std::optional<std::uint32_t> ServerTime(XHandle x) {
  // A change to a property of our own, of no meaning to anyone else: its
  // notice carries the server's time.
  const Atom stamp = XInternAtom(x.display, "BRENNOK_TIME_STAMP", False);
  XChangeProperty(x.display, x.window, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XSync(x.display, False);  // the notice comes before the answer to the sync
  XEvent event;
  if (!TakePropertyChange(x, stamp, event)) return std::nullopt;
  return static_cast<std::uint32_t>(event.xproperty.time);
}

std::optional<std::uint32_t> ServerTimeOfDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const ::Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                                        InputOnly, CopyFromParent, CWEventMask, &attributes);
  const std::optional<std::uint32_t> time = ServerTime({display, window});
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return time;
}

std::optional<std::uint32_t> StartupIdTime(std::string_view startup_id) {
  const std::size_t mark = startup_id.rfind("_TIME");
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view digits = startup_id.substr(mark + 5);
  std::uint32_t time = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (error != std::errc() || end == digits.data() || time == 0) return std::nullopt;
  return time;
}

void RequestActivation(XHandle x, std::uint32_t time) {
  // Some window managers raise a window only when it asks for that too.
  XRaiseWindow(x.display, x.window);
  if (!WindowManagerRuns(x.display)) {
    XSetInputFocus(x.display, x.window, RevertToParent, time);
    XFlush(x.display);
    return;
  }
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x.window;
  request.xclient.message_type = XInternAtom(x.display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // asked by a program, not a pager
  request.xclient.data.l[1] = static_cast<long>(time);
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(x.display);
}

void EndStartupNotification(XHandle x, std::string_view startup_id) {
  std::string message = "remove: ID=\"";
  for (char c : startup_id) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  message += '\0';  // the message ends with its terminating zero
  // The message goes out in pieces of 20 bytes: the first announces itself
  // as the beginning, the others follow it.
  const Atom begin = XInternAtom(x.display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(x.display, "_NET_STARTUP_INFO", False);
  constexpr std::size_t kPiece = sizeof(XEvent{}.xclient.data.b);
  for (std::size_t at = 0; at < message.size(); at += kPiece) {
    XEvent piece{};
    piece.xclient.type = ClientMessage;
    piece.xclient.window = x.window;
    piece.xclient.message_type = at == 0 ? begin : more;
    piece.xclient.format = 8;
    std::memcpy(piece.xclient.data.b, message.data() + at, std::min(kPiece, message.size() - at));
    XSendEvent(x.display, DefaultRootWindow(x.display), False, PropertyChangeMask, &piece);
  }
  XFlush(x.display);
}
