// SdlEvents: the SDL backend's event loop, SDL's events handed to the window
// system, and the keyboard as the game asks for it.
//
// The rules the backend relies on:
// - Run() turns until the program ends: it fires the due timers, presents
//   what changed, tells the window system it is idle, then sleeps until the
//   next timer is due or an event arrives, never spinning and never longer
//   than a second; while the game is paused only an event wakes it. On X11
//   it sleeps on the X connection itself (X11EventWait.h) and gathers SDL's
//   events when something came, and at least four times a second; elsewhere
//   SDL waits, in whole milliseconds, so a timer fires up to one late.
// - A key going down ('A' to 'Z', not the keyboard's repeats) in one of the
//   program's windows is told to the window system (the program's own keys,
//   such as its pause key, act there); a mouse move or button (left 1,
//   right 2, middle 4) reaches the form of its window in the form's client
//   pixels; a button released outside a window still delivers its up event.
//   A window's frame closed is the form's frame close; SDL's quit (SIGINT,
//   SIGTERM) ends the program.
// - KeyDown answers for the keyboard while any of the program's windows has
//   the focus, also for a key held while the focus moves between them, and
//   while it rests on no program's window (see X11Keyboard.h).
// - An uncovered window is painted whole again; a moved or newly shown one
//   is kept in place (X11Placement.h); without a window manager a window
//   takes the focus when the pointer enters it.
// - A video's new picture (VideoWaker) and a later copy's request to see
//   this one (PostShowRequest) come from other threads as events of their
//   own; the request brings the visible windows forward.
// - A backend made for watching sees every event first and keeps those it
//   answers itself (SdlBackend::ViewerInput).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/SingleInstance.h"
#include "platform/sdl/X11EventWait.h"
#include "platform/sdl/X11Keyboard.h"

class EventLoopWaker;
class Form;
class SdlBackend;
class WindowSystem;
union SDL_Event;
struct SDL_KeyboardEvent;

class SdlEvents {
 public:
  // Registers the program's own event types; SDL's events must run.
  explicit SdlEvents(SdlBackend& backend);
  // Disconnects the waker: a surface that outlives the loop wakes nothing.
  ~SdlEvents();
  SdlEvents(const SdlEvents&) = delete;
  SdlEvents& operator=(const SdlEvents&) = delete;

  // Wakes the loop from any thread.
  std::shared_ptr<EventLoopWaker> Waker() const { return waker_; }
  // Any thread: the loop brings the visible windows forward for `request`;
  // only the latest request waiting counts.
  void PostShowRequest(const ShowRequest& request);

  void Run(WindowSystem& windows);
  // Waits for events at most `micros` (on SDL's wait, rounded up to whole milliseconds),
  // handling those that come; returns soon after the first one.
  void Wait(WindowSystem& windows, std::int64_t micros);
  // Handles the events that have come, without waiting.
  void HandlePending(WindowSystem& windows);

  // Whether the key ('A' to 'Z') is down on the keyboard for the program.
  bool KeyDown(int virtual_key) const;

 private:
  // Sleeps at most `micros` on the X connection: whether something came,
  // or nothing when SDL must wait and gather itself.
  std::optional<bool> WaitOnX(std::int64_t micros);
  void Handle(WindowSystem& windows, const SDL_Event& event);
  // An event of the window of `form` (SDL_WindowEventID).
  void HandleWindowEvent(WindowSystem& windows, Form& form, std::uint8_t what);
  // SDL let go of a key: for good, or because the focus moved.
  void KeyLetGo(const SDL_KeyboardEvent& key);

  SdlBackend& backend_;
  std::uint32_t wake_event_ = 0;
  std::uint32_t show_request_event_ = 0;
  X11EventWait x_wait_;
  std::uint64_t last_gathered_ = 0;  // when SDL last gathered its events (SDL_GetTicks64)
  std::shared_ptr<EventLoopWaker> waker_;
  std::mutex show_request_mutex_;
  std::optional<ShowRequest> show_request_;  // the latest, from the single-copy listener's thread
  mutable X11Keyboard keyboard_;
  // Letters (bit 0 for A) held on the keyboard when SDL let go of them.
  mutable std::uint32_t carried_keys_ = 0;
};
