#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DeveloperLog.h"
#include "platform/Form.h"
#include "platform/EventLoopWaker.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/X11Activation.h"
#include "platform/sdl/X11Keyboard.h"
#include "platform/sdl/X11Window.h"

namespace {

// Requests that can fail through no fault of ours: the window manager may
// hide, unmap or reparent a window at any moment, and a window that is being
// destroyed may still be named by a request in flight (SDL's wake-up events
// over its second connection, a focus taken as the pointer enters, a raise,
// a move, a look at the stacking order).
bool MayLoseARace(unsigned char request) {
  switch (request) {
    case X_SetInputFocus:
    case X_ConfigureWindow:
    case X_SendEvent:
    case X_QueryTree:
    case X_GetWindowAttributes:
    case X_GetGeometry:
    case X_TranslateCoords:
    case X_ChangeProperty:
    case X_GetProperty:
      return true;
    default:
      return false;
  }
}

// Xlib's own handler ends the program on any error. Only a lost connection
// (Xlib's separate I/O error handler) ends it here: errors of racing
// requests are dropped, any other is reported and the game goes on.
int ReportXError(Display* display, XErrorEvent* error) {
  if (MayLoseARace(error->request_code)) return 0;
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "brennok: X error on request %u: %s\n", static_cast<unsigned>(error->request_code), text);
  return 0;
}

// Drivers through which SDL runs without any screen; it falls back to them
// when no display can be reached.
bool Screenless(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (driver && SDL_strcasecmp(driver, name) == 0) return true;
  return false;
}

}  // namespace

SdlBackend::SdlBackend(Mode mode)
    : mode_(mode), clock_(mode == Mode::kWatch ? GameClock::Source::kVirtual : GameClock::Source::kMonotonic) {
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Windows show CPU-drawn pictures: copy them straight to the X server
  // instead of through an OpenGL texture, which without a graphics card means
  // a software renderer with its own threads and a shader compiler.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing a window's frame is the forms' decision (the shop only hides),
  // never an automatic quit when the last window closes.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  XSetErrorHandler(ReportXError);
  ready_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!ready_) return;
  // Without a display SDL may fall back to a driver that shows nothing; the
  // game would run unseen. That counts as no display unless asked for.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (Screenless(SDL_GetCurrentVideoDriver()) && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ready_ = false;
    return;
  }
  wake_event_ = SDL_RegisterEvents(1);
  show_request_event_ = SDL_RegisterEvents(1);
  const std::uint32_t wake = wake_event_;
  video_waker_ = std::make_shared<EventLoopWaker>([wake] {
    SDL_Event event{};
    event.type = wake;
    SDL_PushEvent(&event);
  });
}

SdlBackend::~SdlBackend() {
  single_instance_.reset();  // its listener may push events: stop it before SDL goes
  if (video_waker_) video_waker_->Disconnect();
  for (auto& [form, window] : windows_) SDL_DestroyWindow(window.sdl);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::SetIcon(const Picture& mask, const Picture& sprite) {
  icon_ = sprite;
  for (std::size_t i = 0; i < icon_.pixels.size() && i < mask.pixels.size(); ++i)
    icon_.pixels[i] |= mask.pixels[i] == 0 ? 0xFF000000u : 0u;
}

void SdlBackend::SetScale(int scale) {
  scale_ = std::clamp(scale, 1, 4);
  presenter_.SetScale(scale_);
}

std::optional<std::pair<int, int>> SdlBackend::DesktopSize() const {
  SDL_Rect bounds{};
  if (!ready_ || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return std::nullopt;
  return std::pair{bounds.w, bounds.h};
}

bool SdlBackend::KeyDown(int virtual_key) const {
  if (mode_ == Mode::kWatch) return held_keys_.contains(virtual_key);
  if (virtual_key < 'A' || virtual_key > 'Z') return false;
  const int letter = virtual_key - 'A';
  if (SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_A + letter]) return true;
  if (!(carried_keys_ & (1u << letter))) return false;
  // Held across a change of focus: down while the keyboard holds it and no
  // other program has the focus.
  Display* display = nullptr;
  std::vector<unsigned long> ours;
  for (const auto& [form, window] : windows_)
    if (const XHandle x = XOf(window.sdl)) {
      display = x.display;
      ours.push_back(x.window);
    }
  if (!keyboard_.LetterDown(display, letter)) {
    carried_keys_ &= ~(1u << letter);
    return false;
  }
  return keyboard_.FocusOnOursOrNone(display, ours);
}

void SdlBackend::KeyLetGo(const SDL_KeyboardEvent& key) {
  const int letter = key.keysym.scancode - SDL_SCANCODE_A;
  const auto window = windows_.find(FormOf(key.windowID));
  if (letter < 0 || letter >= 26 || window == windows_.end()) return;
  // SDL lets go of every key when the focus leaves a window: a key the
  // keyboard still holds is carried on.
  keyboard_.Forget();
  if (const XHandle x = XOf(window->second.sdl); x && keyboard_.LetterDown(x.display, letter))
    carried_keys_ |= 1u << letter;
}

std::string SdlBackend::ProgramFolder() const {
  if (!program_folder_.empty()) return program_folder_;
  std::string folder;
  if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void SdlBackend::HoldKey(int virtual_key, bool down) {
  if (down)
    held_keys_.insert(virtual_key);
  else
    held_keys_.erase(virtual_key);
}

void SdlBackend::ShowPointer(const Form& form, double x, double y) {
  presenter_.Painter().ShowPointer(form, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

bool SdlBackend::OtherCopyRunning() {
  if (mode_ == Mode::kWatch) return false;
  if (!single_instance_) {
    single_instance_ = std::make_unique<SingleInstance>();
    if (!single_instance_->Problem().empty()) {
      std::fprintf(stderr, "brennok: no single-copy lock (%s); not checking for another copy\n",
                   single_instance_->Problem().c_str());
    } else if (single_instance_->OtherCopyRunning()) {
      // The running copy asks for the front with the time of this start.
      ShowRequest request;
      if (const char* startup_id = std::getenv("DESKTOP_STARTUP_ID")) request.startup_id = startup_id;
      if (ready_) request.server_time = ServerTimeOfDisplay().value_or(0);
      std::fputs(single_instance_->AskToShow(request)
                     ? "brennok: already running; the running copy was asked to come to the front\n"
                     : "brennok: already running\n",
                 stderr);
    } else if (ready_) {
      const std::uint32_t show = show_request_event_;
      single_instance_->OnShowRequest([this, show](const ShowRequest& request) {
        {
          std::lock_guard lock(show_request_mutex_);
          show_request_ = request;
        }
        SDL_Event event{};
        event.type = show;
        SDL_PushEvent(&event);
      });
    }
  }
  return single_instance_->OtherCopyRunning();
}

void SdlBackend::FormShown(Form& form) {
  if (!ready_ || quit_) return;
  auto [it, created] = windows_.try_emplace(&form);
  Window& window = it->second;
  const FormLayout& layout = form.Layout();
  const Window* owner = nullptr;
  for (const auto& [other, other_window] : windows_)
    if (!layout.owner.empty() && other->Name() == layout.owner) owner = &other_window;
  if (created) {
    const auto place = PlaceOf(form);
    const int x = place ? place->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = place ? place->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // An owned window is its owner's dialog, with no taskbar entry of its own.
    const Uint32 flags = SDL_WINDOW_HIDDEN | (layout.owner.empty() ? 0 : SDL_WINDOW_SKIP_TASKBAR);
    window.sdl = SDL_CreateWindow(layout.caption.c_str(), x, y, layout.client_width * scale_,
                                  layout.client_height * scale_, flags);
    if (!window.sdl) {
      developer_log::Write("window \"" + layout.caption + "\"", SDL_GetError());
      windows_.erase(it);
      return;
    }
    if (!icon_.pixels.empty()) {
      SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.pixels.data(), icon_.width, icon_.height, 32,
                                                             icon_.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (icon) {
        SDL_SetWindowIcon(window.sdl, icon);
        SDL_FreeSurface(icon);
      }
    }
  }
  if (const XHandle x = XOf(window.sdl)) {
    if (const XHandle owner_x = owner ? XOf(owner->sdl) : XHandle{}) MarkAsDialogOf(x, owner_x.window);
    if (created) {
      ForbidResizing(x);
      // Knowing its frame before it is mapped, the window names the frame's
      // corner, which every window manager places where asked; otherwise
      // the client area's corner, which most do.
      // A window manager that let one question go unanswered is not asked again.
      const auto frame = frames_unanswered_ ? std::nullopt : RequestFrameExtents(x, kFrameAnswerWait);
      if (frame) window.frame = std::pair{frame->left, frame->top};
      frames_unanswered_ = !frame && WindowManagerRuns(x.display);
      SetPlacedBy(x, window.frame ? PlacedBy::kFrame : PlacedBy::kClientArea);
    }
    if (const auto place = PlaceOf(form)) {
      // Shown again, the window starts from its place, wherever it was moved.
      window.asked = *place;
      if (window.frame) window.asked = {place->first - window.frame->first, place->second - window.frame->second};
      if (!created || window.frame) XMoveWindow(x.display, x.window, window.asked.first, window.asked.second);
      window.placing_until = NowMicros() + kPlacingMicros;
      window.corrections = 0;
    }
  }
  SDL_ShowWindow(window.sdl);
  SDL_RaiseWindow(window.sdl);
  KeepInPlace(form, window);
  window.shown_order = ++shown_count_;
  window.shown.damage.MarkStale();
  Present(form, window);
}

std::optional<std::pair<int, int>> SdlBackend::PlaceOf(const Form& form) const {
  const FormLayout& layout = form.Layout();
  if (!layout.left || !layout.top) return std::nullopt;
  return std::pair{*layout.left * scale_, *layout.top * scale_};
}

std::optional<DesktopPoint> SdlBackend::ClientPlace(const Form& form) const {
  // A replay being watched keeps the design's places, as the simulator does.
  const auto it = windows_.find(&form);
  if (mode_ == Mode::kWatch || it == windows_.end() || !form.Visible()) return std::nullopt;
  const XHandle x = XOf(it->second.sdl);
  const auto origin = x ? ClientOrigin(x) : std::nullopt;
  if (!origin) return std::nullopt;
  return DesktopPoint{Unscaled(origin->first + it->second.shown.inset.first),
                      Unscaled(origin->second + it->second.shown.inset.second)};
}

double SdlBackend::ClientX(const Form& form, int device_x) const {
  const auto it = windows_.find(&form);
  return Unscaled(device_x - (it == windows_.end() ? 0 : it->second.shown.inset.first));
}

double SdlBackend::ClientY(const Form& form, int device_y) const {
  const auto it = windows_.find(&form);
  return Unscaled(device_y - (it == windows_.end() ? 0 : it->second.shown.inset.second));
}

void SdlBackend::FormShownAgain(Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end() || quit_) return;
  const XHandle x = XOf(it->second.sdl);
  if (!x || !Covered(x)) return;
  // The player asked for it (the key that shows it again) just now.
  RequestActivation(x, ServerTime(x).value_or(CurrentTime));
  it->second.shown_order = ++shown_count_;
}

void SdlBackend::KeepInPlace(Form& form, Window& window) {
  const auto place = PlaceOf(form);
  if (!place || window.corrections >= 2 || NowMicros() > window.placing_until) return;
  const XHandle x = XOf(window.sdl);
  if (!x || !Viewable(x) || (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_MINIMIZED)) return;
  const auto origin = ClientOrigin(x);
  if (!origin || *origin == *place) return;
  // The window manager put the frame's corner at the point asked for, or
  // somewhere else: ask again, shifted by the distance the client area is off.
  // An offset larger than any frame is not the frame's doing (the window is
  // being minimised, or the player moved it) and is left alone.
  const int off_x = place->first - origin->first;
  const int off_y = place->second - origin->second;
  if (std::abs(off_x) > kLargestFrame || std::abs(off_y) > kLargestFrame) return;
  window.asked.first += off_x;
  window.asked.second += off_y;
  ++window.corrections;
  XMoveWindow(x.display, x.window, window.asked.first, window.asked.second);
  XFlush(x.display);
}

void SdlBackend::FormHidden(Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  const bool focused = (SDL_GetWindowFlags(it->second.sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
  SDL_HideWindow(it->second.sdl);
  // An owned window that had the focus hands it back to its owner: not
  // every window manager does so itself.
  if (!focused || form.Layout().owner.empty() || quit_) return;
  for (const auto& [other, other_window] : windows_)
    if (other->Name() == form.Layout().owner && other->Visible())
      if (const XHandle x = XOf(other_window.sdl))
        if (const auto time = ServerTime(x)) RequestActivation(x, *time);
}

void SdlBackend::FormDestroyed(Form& form) {
  if (!presenter_.Painter().PointerArea(form).Empty()) presenter_.Painter().HidePointer();
  if (auto it = windows_.find(&form); it != windows_.end()) {
    SDL_DestroyWindow(it->second.sdl);
    windows_.erase(it);
  }
}

void SdlBackend::RefreshNow(Form& form) {
  if (auto it = windows_.find(&form); it != windows_.end()) Present(form, it->second);
}

void SdlBackend::Quit() {
  quit_ = true;
  for (auto& [form, window] : windows_) SDL_HideWindow(window.sdl);
}

void SdlBackend::RaiseVisibleWindows(const ShowRequest& request) {
  std::vector<Window*> visible;
  for (auto& [form, window] : windows_)
    if (form->Visible()) visible.push_back(&window);
  std::sort(visible.begin(), visible.end(),
            [](const Window* a, const Window* b) { return a->shown_order < b->shown_order; });
  if (visible.empty()) return;
  const XHandle front = XOf(visible.back()->sdl);
  if (!front) return;
  // The player's action: the later copy's launch, else its start, else now.
  std::optional<std::uint32_t> time = StartupIdTime(request.startup_id);
  if (!time && request.server_time != 0) time = request.server_time;
  if (!time) time = ServerTime(front);
  for (Window* window : visible) {
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window->sdl);
    if (const XHandle x = XOf(window->sdl)) RequestActivation(x, time.value_or(CurrentTime));
  }
  if (!request.startup_id.empty()) EndStartupNotification(front, request.startup_id);
}

void SdlBackend::PresentChanged() {
  for (auto& [form, window] : windows_)
    if (form->Visible()) Present(*form, window);
}

Form* SdlBackend::FormOf(std::uint32_t window_id) const {
  SDL_Window* sdl = SDL_GetWindowFromID(window_id);
  for (const auto& [form, window] : windows_)
    if (window.sdl == sdl) return form;
  return nullptr;
}

void SdlBackend::Handle(WindowSystem& windows, const SDL_Event& event) {
  auto button_of = [](Uint8 sdl_button) {
    return sdl_button == SDL_BUTTON_LEFT ? 1 : sdl_button == SDL_BUTTON_RIGHT ? 2 : sdl_button == SDL_BUTTON_MIDDLE ? 4 : 0;
  };
  if (event.type == show_request_event_ && show_request_event_ != 0) {
    std::optional<ShowRequest> request;
    {
      std::lock_guard lock(show_request_mutex_);
      request.swap(show_request_);
    }
    if (request) RaiseVisibleWindows(*request);
    return;
  }
  if (mode_ == Mode::kWatch) {
    // The viewer's keys and clicks reach nothing; closing any window ends it.
    const bool close = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE;
    if (close && FormOf(event.window.windowID)) {
      windows.End();
      return;
    }
    if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
        event.type == SDL_MOUSEBUTTONUP)
      return;
  }
  switch (event.type) {
    case SDL_QUIT:
      windows.End();
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode >= SDL_SCANCODE_A && event.key.keysym.scancode <= SDL_SCANCODE_Z) {
        carried_keys_ &= ~(1u << (event.key.keysym.scancode - SDL_SCANCODE_A));
        if (!event.key.repeat && FormOf(event.key.windowID))
          windows.DispatchKeyPress('A' + (event.key.keysym.scancode - SDL_SCANCODE_A));
      }
      break;
    case SDL_KEYUP:
      KeyLetGo(event.key);
      break;
    case SDL_MOUSEMOTION:
      if (Form* form = FormOf(event.motion.windowID))
        windows.DispatchMouse(*form, MouseAction::Move, 0, ClientX(*form, event.motion.x),
                              ClientY(*form, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (Form* form = FormOf(event.button.windowID); form && button_of(event.button.button))
        windows.DispatchMouse(*form, event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up,
                              button_of(event.button.button), ClientX(*form, event.button.x),
                              ClientY(*form, event.button.y));
      break;
    case SDL_WINDOWEVENT:
      if (Form* form = FormOf(event.window.windowID)) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          windows.DispatchFrameClose(*form);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (auto it = windows_.find(form); it != windows_.end()) it->second.shown.damage.MarkStale();
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
          // Without a window manager nobody gives our windows the keyboard
          // focus; take it when the pointer comes in, so the keys work.
          if (auto it = windows_.find(form); it != windows_.end())
            if (const XHandle x = XOf(it->second.sdl); x && !WindowManagerRuns(x.display))
              SDL_SetWindowInputFocus(it->second.sdl);
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
          // A window manager may place the window only after it is shown.
          if (auto it = windows_.find(form); it != windows_.end()) KeepInPlace(*form, it->second);
        }
      }
      break;
    default:
      break;
  }
}

void SdlBackend::Run(WindowSystem& windows) {
  while (!quit_ && !windows.Ended()) {
    keyboard_.Forget();
    windows.FireDueTimers();
    PresentChanged();
    if (quit_ || windows.Ended()) break;
    windows.Idle();
    const std::int64_t next_due = windows.NextDueMicros();
    std::int64_t remaining = 1000000;
    // While the game is paused its clock stands: only an event can change anything.
    if (next_due != std::numeric_limits<std::int64_t>::max() && !clock_.Paused())
      remaining = std::min(next_due - NowMicros(), remaining);
    WaitForEvents(windows, remaining);
  }
}

void SdlBackend::WaitForEvents(WindowSystem& windows, std::int64_t micros) {
  if (micros <= 0) return;
  if (micros < 1000) {
    // SDL waits for events in whole milliseconds: sleep the last fraction
    // of one precisely (an event waits at most that long), so a timer
    // fires on time without spinning.
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(micros / 1000))) {
    Handle(windows, event);
    HandlePendingEvents(windows);
  }
}

void SdlBackend::HandlePendingEvents(WindowSystem& windows) {
  SDL_Event event;
  while (!quit_ && SDL_PollEvent(&event)) Handle(windows, event);
}
