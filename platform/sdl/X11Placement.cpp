#include "platform/sdl/X11Placement.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/sdl/X11Activation.h"
#include "platform/sdl/X11Window.h"

void X11Placement::BeforeShow(SDL_Window* window, Place& place, SDL_Window* owner, bool created,
                              std::optional<Point> where, std::int64_t now_micros) {
  const XHandle x = XOf(window);
  if (!x) return;
  if (const XHandle owner_x = owner ? XOf(owner) : XHandle{}) MarkAsDialogOf(x, owner_x.window);
  if (created) {
    ForbidResizing(x);
    // Knowing its frame before it is mapped, the window names the frame's
    // corner, which every window manager places where asked; otherwise
    // the client area's corner, which most do.
    const auto frame = frames_unanswered_ ? std::nullopt : RequestFrameExtents(x, kFrameAnswerWait);
    if (frame) place.frame = Point{frame->left, frame->top};
    frames_unanswered_ = !frame && WindowManagerRuns(x.display);
    SetPlacedBy(x, place.frame ? PlacedBy::kFrame : PlacedBy::kClientArea);
  }
  if (!where) return;
  // Shown again, the window starts from its place, wherever it was moved.
  place.asked = *where;
  if (place.frame) place.asked = {where->first - place.frame->first, where->second - place.frame->second};
  if (!created || place.frame) XMoveWindow(x.display, x.window, place.asked.first, place.asked.second);
  place.placing_until = now_micros + kPlacingMicros;
  place.corrections = 0;
}

void X11Placement::KeepInPlace(SDL_Window* window, Place& place, std::optional<Point> where,
                               std::int64_t now_micros) const {
  if (!where || place.corrections >= kMostCorrections || now_micros > place.placing_until) return;
  const XHandle x = XOf(window);
  if (!x || !Viewable(x) || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) return;
  const auto origin = ::ClientOrigin(x);
  if (!origin || *origin == *where) return;
  // The window manager put the frame's corner at the point asked for, or
  // somewhere else: ask again, shifted by the distance the client area is off.
  const int off_x = where->first - origin->first;
  const int off_y = where->second - origin->second;
  if (std::abs(off_x) > kLargestFrame || std::abs(off_y) > kLargestFrame) return;
  place.asked.first += off_x;
  place.asked.second += off_y;
  ++place.corrections;
  XMoveWindow(x.display, x.window, place.asked.first, place.asked.second);
  XFlush(x.display);
}

std::optional<X11Placement::Point> X11Placement::ClientOrigin(SDL_Window* window) {
  const XHandle x = XOf(window);
  return x ? ::ClientOrigin(x) : std::nullopt;
}

bool X11Placement::BringForwardIfCovered(SDL_Window* window) {
  const XHandle x = XOf(window);
  if (!x || !Covered(x)) return false;
  // The player asked for it (the key that shows it again) just now.
  RequestActivation(x, ServerTime(x).value_or(CurrentTime));
  return true;
}

void X11Placement::GiveFocusBack(SDL_Window* owner) {
  if (const XHandle x = XOf(owner))
    if (const auto time = ServerTime(x)) RequestActivation(x, *time);
}

void X11Placement::BringForward(std::span<SDL_Window* const> windows, const ShowRequest& request) {
  if (windows.empty()) return;
  const XHandle front = XOf(windows.back());
  if (!front) return;
  // The player's action: the later copy's launch, else its start, else now.
  std::optional<std::uint32_t> time = StartupIdTime(request.startup_id);
  if (!time && request.server_time != 0) time = request.server_time;
  if (!time) time = ServerTime(front);
  for (SDL_Window* window : windows) {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    if (const XHandle x = XOf(window)) RequestActivation(x, time.value_or(CurrentTime));
  }
  if (!request.startup_id.empty()) EndStartupNotification(front, request.startup_id);
}

bool X11Placement::Unmanaged(SDL_Window* window) {
  const XHandle x = XOf(window);
  return x && !WindowManagerRuns(x.display);
}
