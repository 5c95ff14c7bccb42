// X11Placement: where the SDL backend's windows stand on the desktop and
// which of them is in front, as asked of the X server and the window manager.
//
// The rules the backend relies on:
// - A window is an ordinary decorated window that can be neither maximised
//   nor resized; one whose form has an owner is the owner's dialog: kept
//   above it by the window manager, with no taskbar entry of its own.
// - A form with a desktop position gets its client area's corner there with
//   or without a window manager. Where the window manager tells, before the
//   window is first mapped, the frame it will give it, the window asks for
//   its frame's corner to be put where that lands the client area; elsewhere
//   it asks for its client area's corner. A window manager that left that
//   question unanswered once (in kFrameAnswerWait) is not asked again.
// - For kPlacingMicros after it is shown, a window whose client area is not
//   where it belongs is moved by the distance it is off, at most
//   kMostCorrections times; a distance larger than kLargestFrame is not the
//   frame's doing (the window is being minimised, or the player moved it)
//   and is left alone, as is a window that is minimised or not viewable.
// - A window shown again starts from its place, wherever it was moved.
// - Bringing a window to the front asks the window manager to activate it
//   with the X server time of the player's action (see X11Activation.h):
//   a window shown again while covered, an owner whose dialog hid with the
//   keyboard focus, every visible window for a later copy of the program.
// Every request may race with the window manager; the errors of those that
// lose are dropped (see DropRacingXErrors in X11Window.h) and the window
// then stays where it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/SingleInstance.h"

struct SDL_Window;

class X11Placement {
 public:
  // How long after showing a window its place is still corrected.
  static constexpr std::int64_t kPlacingMicros = 2000000;
  // How long a new window waits for the window manager to tell its frame.
  static constexpr std::chrono::milliseconds kFrameAnswerWait{100};
  // The most a window manager's frame moves the client area from the frame's
  // corner, in device pixels; larger distances are never corrected.
  static constexpr int kLargestFrame = 128;
  static constexpr int kMostCorrections = 2;

  // A point of the desktop in device pixels.
  using Point = std::pair<int, int>;

  // What placing one window keeps.
  struct Place {
    Point asked;                        // the position last asked of the window manager
    std::int64_t placing_until = 0;     // until then the window is moved where it belongs
    int corrections = 0;                // moves made since it was shown
    std::optional<Point> frame;         // its frame's left and top, as the window manager told them
  };

  // Before `window` is shown: on its first showing (`created`) its size is
  // fixed and its frame asked for; it becomes the dialog of `owner` (if
  // any); with a place `where` it is asked to go there. `now_micros` is the
  // backend's clock.
  void BeforeShow(SDL_Window* window, Place& place, SDL_Window* owner, bool created, std::optional<Point> where,
                  std::int64_t now_micros);
  // After it is shown or moved: moves the window so its client area lands
  // on `where`, within the rules above.
  void KeepInPlace(SDL_Window* window, Place& place, std::optional<Point> where, std::int64_t now_micros) const;

  // Where the window's client area is on the desktop; none when the X
  // server does not say.
  static std::optional<Point> ClientOrigin(SDL_Window* window);
  // A window shown again: when another window covers it, asks for it in
  // front with the keyboard focus, for the player's action just now; true
  // when it asked.
  static bool BringForwardIfCovered(SDL_Window* window);
  // The owner of a dialog that hid with the focus takes the focus back: not
  // every window manager gives it back itself.
  static void GiveFocusBack(SDL_Window* owner);
  // A later copy of the program asked to see this one: brings `windows`
  // forward (restoring minimised ones), the last one in front, for the
  // player's action that started the later copy.
  static void BringForward(std::span<SDL_Window* const> windows, const ShowRequest& request);
  // Whether no window manager runs on the window's display: then nobody gives
  // the program's windows the keyboard focus.
  static bool Unmanaged(SDL_Window* window);

 private:
  bool frames_unanswered_ = false;  // the window manager did not tell a new window's frame
};
