#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/EventLoopWaker.h"
#include "platform/Form.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/X11Placement.h"
#include "platform/sdl/X11Window.h"

namespace {

// The window system's number of a mouse button (left 1, right 2, middle 4);
// 0 for the others.
int ButtonOf(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

}  // namespace

SdlEvents::SdlEvents(SdlBackend& backend)
    : backend_(backend), wake_event_(SDL_RegisterEvents(1)), show_request_event_(SDL_RegisterEvents(1)) {
  const std::uint32_t wake = wake_event_;
  waker_ = std::make_shared<EventLoopWaker>([this, wake] {
    SDL_Event event{};
    event.type = wake;
    SDL_PushEvent(&event);
    x_wait_.Wake();
  });
}

SdlEvents::~SdlEvents() { waker_->Disconnect(); }

void SdlEvents::PostShowRequest(const ShowRequest& request) {
  {
    std::lock_guard lock(show_request_mutex_);
    show_request_ = request;
  }
  SDL_Event event{};
  event.type = show_request_event_;
  SDL_PushEvent(&event);
  x_wait_.Wake();
}

bool SdlEvents::KeyDown(int virtual_key) const {
  if (virtual_key < 'A' || virtual_key > 'Z') return false;
  const int letter = virtual_key - 'A';
  if (SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_A + letter]) return true;
  if (!(carried_keys_ & (1u << letter))) return false;
  // Held across a change of focus: down while the keyboard holds it and no
  // other program has the focus.
  Display* display = nullptr;
  std::vector<unsigned long> ours;
  for (SDL_Window* window : backend_.SdlWindows())
    if (const XHandle x = XOf(window)) {
      display = x.display;
      ours.push_back(x.window);
    }
  if (!keyboard_.LetterDown(display, letter)) {
    carried_keys_ &= ~(1u << letter);
    return false;
  }
  return keyboard_.FocusOnOursOrNone(display, ours);
}

void SdlEvents::KeyLetGo(const SDL_KeyboardEvent& key) {
  const int letter = key.keysym.scancode - SDL_SCANCODE_A;
  Form* form = backend_.FormOf(key.windowID);
  if (letter < 0 || letter >= 26 || !form) return;
  // SDL lets go of every key when the focus leaves a window: a key the
  // keyboard still holds is carried on.
  keyboard_.Forget();
  if (const XHandle x = XOf(backend_.SdlWindowOf(*form)); x && keyboard_.LetterDown(x.display, letter))
    carried_keys_ |= 1u << letter;
}

void SdlEvents::Handle(WindowSystem& windows, const SDL_Event& event) {
  if (event.type == show_request_event_) {
    std::optional<ShowRequest> request;
    {
      std::lock_guard lock(show_request_mutex_);
      request.swap(show_request_);
    }
    if (request) backend_.RaiseVisibleWindows(*request);
    return;
  }
  if (backend_.ViewerInput(windows, event)) return;
  switch (event.type) {
    case SDL_QUIT:
      windows.End();
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode >= SDL_SCANCODE_A && event.key.keysym.scancode <= SDL_SCANCODE_Z) {
        carried_keys_ &= ~(1u << (event.key.keysym.scancode - SDL_SCANCODE_A));
        if (!event.key.repeat && backend_.FormOf(event.key.windowID))
          windows.DispatchKeyPress('A' + (event.key.keysym.scancode - SDL_SCANCODE_A));
      }
      break;
    case SDL_KEYUP:
      KeyLetGo(event.key);
      break;
    case SDL_MOUSEMOTION:
      if (Form* form = backend_.FormOf(event.motion.windowID))
        windows.DispatchMouse(*form, MouseAction::Move, 0, backend_.ClientX(*form, event.motion.x),
                              backend_.ClientY(*form, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (Form* form = backend_.FormOf(event.button.windowID); form && ButtonOf(event.button.button))
        windows.DispatchMouse(*form, event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up,
                              ButtonOf(event.button.button), backend_.ClientX(*form, event.button.x),
                              backend_.ClientY(*form, event.button.y));
      break;
    case SDL_WINDOWEVENT:
      if (Form* form = backend_.FormOf(event.window.windowID)) HandleWindowEvent(windows, *form, event.window.event);
      break;
    default:
      break;
  }
}

void SdlEvents::HandleWindowEvent(WindowSystem& windows, Form& form, std::uint8_t what) {
  switch (what) {
    case SDL_WINDOWEVENT_CLOSE:
      windows.DispatchFrameClose(form);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      backend_.Uncovered(form);
      break;
    case SDL_WINDOWEVENT_ENTER:
      // Without a window manager nobody gives our windows the keyboard
      // focus; take it when the pointer comes in, so the keys work.
      if (SDL_Window* window = backend_.SdlWindowOf(form); window && X11Placement::Unmanaged(window))
        SDL_SetWindowInputFocus(window);
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SHOWN:
      // A window manager may place the window only after it is shown.
      backend_.KeepInPlace(form);
      break;
    default:
      break;
  }
}

void SdlEvents::Run(WindowSystem& windows) {
  while (!backend_.Quitting() && !windows.Ended()) {
    keyboard_.Forget();
    windows.FireDueTimers();
    backend_.PresentChanged();
    if (backend_.Quitting() || windows.Ended()) break;
    windows.Idle();
    const std::int64_t next_due = windows.NextDueMicros();
    std::int64_t remaining = 1000000;
    // While the game is paused its clock stands: only an event can change anything.
    if (next_due != std::numeric_limits<std::int64_t>::max() && !backend_.Clock().Paused())
      remaining = std::min(next_due - backend_.NowMicros(), remaining);
    Wait(windows, remaining);
  }
}

void SdlEvents::Wait(WindowSystem& windows, std::int64_t micros) {
  if (micros <= 0) return;
  if (const std::optional<bool> came = WaitOnX(micros)) {
    if (*came) HandlePending(windows);
    return;
  }
  // SDL waits for events in whole milliseconds; the wait is rounded up, so a
  // timer fires up to a millisecond late but costs one wake-up. Its handler
  // still runs at its own instant, and an input that comes meanwhile is
  // placed before it (WindowSystem::ArrivalMicros).
  SDL_Event event;
  last_gathered_ = SDL_GetTicks64();
  if (SDL_WaitEventTimeout(&event, static_cast<int>((micros + 999) / 1000))) {
    Handle(windows, event);
    HandlePending(windows);
  }
}

std::optional<bool> SdlEvents::WaitOnX(std::int64_t micros) {
  const std::vector<SDL_Window*> windows = backend_.SdlWindows();
  // Events SDL already holds, and SDL's sources other than the X connection
  // (a signal that came between two sleeps, a focus change SDL settles
  // later, its screen saver's keep-alive), are gathered at least this often.
  constexpr Uint64 kGatherAtLeastEveryMs = 250;
  if (windows.empty() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
      SDL_GetTicks64() - last_gathered_ >= kGatherAtLeastEveryMs)
    return std::nullopt;
  switch (x_wait_.Wait(windows.front(), micros)) {
    case X11EventWait::Outcome::kUnavailable:
      return std::nullopt;
    case X11EventWait::Outcome::kTimedOut:
      return false;
    case X11EventWait::Outcome::kReady:
      break;
  }
  last_gathered_ = SDL_GetTicks64();
  return true;
}

void SdlEvents::HandlePending(WindowSystem& windows) {
  SDL_Event event;
  while (!backend_.Quitting() && SDL_PollEvent(&event)) Handle(windows, event);
}
