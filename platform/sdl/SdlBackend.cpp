/*
 * Keeps one SDL window for each form that has been shown, in a map keyed by the form, and turns
 * the window system's form events into window work. A window is made hidden on the form's first
 * show, placed, then shown and painted whole. On hide it keeps the window but gives back its
 * pixels. On destroy it frees it. Painting goes through the presenter with each window's own
 * `shown` record, and marking its damage stale forces a whole repaint. SdlEvents runs the loop and
 * calls back into the private helpers; `events_` exists only once SDL came up with a screen, so
 * every call forwarded to it does nothing otherwise.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/DeveloperLog.h"
#include "platform/Form.h"
#include "platform/sdl/X11Activation.h"
#include "platform/sdl/X11Window.h"

namespace {

// Drivers through which SDL runs without any screen; it falls back to them
// when no display can be reached.
bool Screenless(const char* driver) {
  // Case-insensitive match; a null driver name (none chosen) is never screenless.
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (driver && SDL_strcasecmp(driver, name) == 0) return true;
  return false;
}

}  // namespace

// The source is kept as well as the clock, so NewClock can build a fresh clock of the same kind.
SdlBackend::SdlBackend(GameClock::Source clock) : clock_source_(clock), clock_(std::in_place, clock) {
  // Auto capture keeps mouse events coming to the window while a button is held outside it, as the
  // window system's capture rule needs; click-through lets the first click on an unfocused window
  // reach the form.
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
  DropRacingXErrors();
  // On failure `events_` stays null, and nothing is quit in the destructor.
  ready_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!ready_) return;
  // Without a display SDL may fall back to a driver that shows nothing; the
  // game would run unseen. That counts as no display unless asked for.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // Example: SDL settles on "dummy" while SDL_VIDEODRIVER is unset or empty, so SDL is shut down
  // again and the backend is unready; with SDL_VIDEODRIVER=dummy it runs.
  if (Screenless(SDL_GetCurrentVideoDriver()) && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ready_ = false;
    return;
  }
  // Made last, and only when ready.
  events_ = std::make_unique<SdlEvents>(*this);
}

void SdlBackend::Window::Destroy() {
  shown.widened.Release();
  SDL_DestroyWindow(sdl);
}

SdlBackend::~SdlBackend() {
  // `events_` goes before the windows it reports on are destroyed, and SDL is quit last.
  single_instance_.reset();  // its listener may post events: stop it before the loop goes
  events_.reset();
  for (auto& [form, window] : windows_) window.Destroy();
  // Unready means init failed or the constructor already quit SDL, so it is never quit twice.
  if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::SetIcon(const Picture& mask, const Picture& sprite) {
  icon_ = sprite;
  // Bounded by both pictures, so a mask of another size is not overrun. Where the mask is 0 the
  // pixel becomes opaque: 0x00112233 turns into 0xFF112233. Elsewhere the sprite's alpha stays.
  for (std::size_t i = 0; i < icon_.pixels.size() && i < mask.pixels.size(); ++i)
    icon_.pixels[i] |= mask.pixels[i] == 0 ? 0xFF000000u : 0u;
}

void SdlBackend::SetScale(int scale) {
  // Example: 0 becomes 1 and 7 becomes 4.
  scale_ = std::clamp(scale, 1, 4);
  presenter_.SetScale(scale_);
}

std::optional<std::pair<int, int>> SdlBackend::DesktopSize() const {
  SDL_Rect bounds{};
  // Only display 0 is asked; unready, failure or an empty size gives none.
  if (!ready_ || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return std::nullopt;
  return std::pair{bounds.w, bounds.h};
}

void SdlBackend::Run(WindowSystem& windows) {
  if (events_) events_->Run(windows);
}

void SdlBackend::WaitForEvents(WindowSystem& windows, std::int64_t micros) {
  if (events_) events_->Wait(windows, micros);
}

void SdlBackend::HandlePendingEvents(WindowSystem& windows) {
  if (events_) events_->HandlePending(windows);
}

bool SdlBackend::KeyDown(int virtual_key) const { return events_ && events_->KeyDown(virtual_key); }

std::shared_ptr<EventLoopWaker> SdlBackend::VideoWaker() const { return events_ ? events_->Waker() : nullptr; }

std::string SdlBackend::ProgramFolder() const {
  // An explicit folder is returned as set. Otherwise SDL's base path is used, which is empty if
  // SDL gives none, with trailing slashes cut but a lone "/" kept: "/opt/game/" becomes
  // "/opt/game".
  if (!program_folder_.empty()) return program_folder_;
  std::string folder;
  if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool SdlBackend::OtherCopyRunning() {
  // The lock is taken once; later calls only repeat its answer.
  if (!single_instance_) {
    single_instance_ = std::make_unique<SingleInstance>();
    if (!single_instance_->Problem().empty()) {
      std::fprintf(stderr, "brennok: no single-copy lock (%s); not checking for another copy\n",
                   single_instance_->Problem().c_str());
    } else if (single_instance_->OtherCopyRunning()) {
      // The running copy asks for the front with the time of this start.
      ShowRequest request;
      if (const char* startup_id = std::getenv("DESKTOP_STARTUP_ID")) request.startup_id = startup_id;
      // 0 when unready or when the server time cannot be read.
      if (ready_) request.server_time = ServerTimeOfDisplay().value_or(0);
      std::fputs(single_instance_->AskToShow(request)
                     ? "brennok: already running; the running copy was asked to come to the front\n"
                     : "brennok: already running\n",
                 stderr);
    } else if (events_) {
      // Only a first copy with an event loop listens. The request is posted to the loop, so the
      // raise happens on the UI thread. The raw pointer stays valid because the destructor stops
      // the listener before `events_` goes.
      single_instance_->OnShowRequest([events = events_.get()](const ShowRequest& request) {
        events->PostShowRequest(request);
      });
    }
  }
  return single_instance_->OtherCopyRunning();
}

bool SdlBackend::MakeWindow(const Form& form, Window& window) {
  const FormLayout& layout = form.Layout();
  const auto place = PlaceOf(form);
  // Without a layout position SDL centres the window.
  const int x = place ? place->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = place ? place->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  // An owned window is its owner's dialog, with no taskbar entry of its own.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (layout.owner.empty() ? 0 : SDL_WINDOW_SKIP_TASKBAR);
  // Example: a 320x240 client at scale 3 makes a 960x720 window. It is hidden so placement can act
  // before it shows.
  window.sdl = SDL_CreateWindow(layout.caption.c_str(), x, y, layout.client_width * scale_,
                                layout.client_height * scale_, flags);
  if (!window.sdl) {
    developer_log::Write("window \"" + layout.caption + "\"", SDL_GetError());
    return false;
  }
  if (!icon_.pixels.empty()) {
    // Pitch is four bytes a pixel for ARGB8888; the surface uses `icon_`'s pixels and is freed
    // right after use.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.pixels.data(), icon_.width, icon_.height, 32,
                                                           icon_.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(window.sdl, icon);
      SDL_FreeSurface(icon);
    }
  }
  return true;
}

void SdlBackend::DropPixels(SDL_Window* window) {
  // SDL frees a window's pixels only when it makes new ones for a new size.
  SDL_SetWindowSize(window, 1, 1);
  SDL_GetWindowSurface(window);
}

void SdlBackend::RemakePixels(const Form& form, SDL_Window* window) const {
  // Only the size is restored; the presenter gets pixels at that size when it next paints.
  SDL_SetWindowSize(window, form.Layout().client_width * scale_, form.Layout().client_height * scale_);
}

void SdlBackend::FormShown(Form& form) {
  if (!ready_ || quit_) return;
  // `created` is true only on the form's first show.
  auto [it, created] = windows_.try_emplace(&form);
  Window& window = it->second;
  // A failed window leaves no entry, so the next show tries again.
  if (created && !MakeWindow(form, window)) {
    windows_.erase(it);
    return;
  }
  // A window shown again had its pixels dropped when it hid.
  if (!created) RemakePixels(form, window.sdl);
  const std::string& owner_name = form.Layout().owner;
  SDL_Window* owner = nullptr;
  // Empty owner name gives no owner; with several forms of that name, the last one in the map
  // wins.
  for (const auto& [other, other_window] : windows_)
    if (!owner_name.empty() && other->Name() == owner_name) owner = other_window.sdl;
  placement_.BeforeShow(window.sdl, window.place, owner, created, PlaceOf(form), NowMicros());
  SDL_ShowWindow(window.sdl);
  SDL_RaiseWindow(window.sdl);
  KeepInPlace(form);
  // Increasing counter: RaiseVisibleWindows orders windows by it.
  window.shown_order = ++shown_count_;
  // A window just shown is painted whole.
  window.shown.damage.MarkStale();
  Present(form, window);
}

std::optional<X11Placement::Point> SdlBackend::PlaceOf(const Form& form) const {
  const FormLayout& layout = form.Layout();
  // Both left and top are needed, scaled to device pixels: left 10 and top 20 at scale 2 give (20,
  // 40).
  if (!layout.left || !layout.top) return std::nullopt;
  return X11Placement::Point{*layout.left * scale_, *layout.top * scale_};
}

std::optional<DesktopPoint> SdlBackend::ClientPlace(const Form& form) const {
  const auto it = windows_.find(&form);
  // Hidden or windowless forms give none, so the window system falls back to the layout's place.
  if (it == windows_.end() || !form.Visible()) return std::nullopt;
  const auto origin = X11Placement::ClientOrigin(it->second.sdl);
  if (!origin) return std::nullopt;
  // The inset is where the form sits inside a window made larger; adding it, then dividing by the
  // scale, gives the client area's place.
  return DesktopPoint{Unscaled(origin->first + it->second.shown.inset.first),
                      Unscaled(origin->second + it->second.shown.inset.second)};
}

void SdlBackend::FormShownAgain(Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end() || quit_) return;
  // The order changes only if the window really came forward.
  if (X11Placement::BringForwardIfCovered(it->second.sdl)) it->second.shown_order = ++shown_count_;
}

void SdlBackend::FormHidden(Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  // Focus is read before hiding.
  const bool focused = (SDL_GetWindowFlags(it->second.sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
  SDL_HideWindow(it->second.sdl);
  DropPixels(it->second.sdl);
  it->second.shown.widened.Release();
  // An owned window that had the focus hands it back to its owner.
  if (!focused || form.Layout().owner.empty() || quit_) return;
  for (const auto& [other, other_window] : windows_)
    if (other->Name() == form.Layout().owner && other->Visible()) X11Placement::GiveFocusBack(other_window.sdl);
}

void SdlBackend::FormDestroyed(Form& form) {
  // A pointer drawn over this form is taken down before its window goes.
  if (!presenter_.Painter().PointerArea(form).Empty()) presenter_.Painter().HidePointer();
  if (auto it = windows_.find(&form); it != windows_.end()) {
    it->second.Destroy();
    windows_.erase(it);
  }
}

void SdlBackend::RefreshNow(Form& form) {
  if (auto it = windows_.find(&form); it != windows_.end()) Present(form, it->second);
}

void SdlBackend::Quit() {
  quit_ = true;
  // Windows are hidden, not destroyed; `quit_` makes FormShown and FormShownAgain do nothing from
  // now on.
  for (auto& [form, window] : windows_) SDL_HideWindow(window.sdl);
}

void SdlBackend::ShowStatusBar(std::string status) {
  // An unchanged status repaints nothing; a changed one repaints every window whole.
  if (status == presenter_.Painter().ShownStatus()) return;
  presenter_.Painter().ShowStatus(std::move(status));
  for (auto& [form, window] : windows_) window.shown.damage.MarkStale();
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

SDL_Window* SdlBackend::SdlWindowOf(const Form& form) const {
  const auto it = windows_.find(&form);
  return it == windows_.end() ? nullptr : it->second.sdl;
}

std::vector<SDL_Window*> SdlBackend::SdlWindows() const {
  std::vector<SDL_Window*> all;
  for (const auto& [form, window] : windows_) all.push_back(window.sdl);
  return all;
}

double SdlBackend::ClientX(const Form& form, int device_x) const {
  const auto it = windows_.find(&form);
  // Example: device x 95 with inset 5 at scale 3 gives 30.0. A form without a window has no inset.
  return Unscaled(device_x - (it == windows_.end() ? 0 : it->second.shown.inset.first));
}

double SdlBackend::ClientY(const Form& form, int device_y) const {
  const auto it = windows_.find(&form);
  return Unscaled(device_y - (it == windows_.end() ? 0 : it->second.shown.inset.second));
}

void SdlBackend::Uncovered(Form& form) {
  if (auto it = windows_.find(&form); it != windows_.end()) it->second.shown.damage.MarkStale();
}

void SdlBackend::KeepInPlace(Form& form) {
  if (auto it = windows_.find(&form); it != windows_.end())
    placement_.KeepInPlace(it->second.sdl, it->second.place, PlaceOf(form), NowMicros());
}

void SdlBackend::RaiseVisibleWindows(const ShowRequest& request) {
  std::vector<const Window*> visible;
  for (const auto& [form, window] : windows_)
    if (form->Visible()) visible.push_back(&window);
  // Oldest shown first, so the latest shown is raised last and ends in front.
  std::sort(visible.begin(), visible.end(),
            [](const Window* a, const Window* b) { return a->shown_order < b->shown_order; });
  std::vector<SDL_Window*> back_to_front;
  for (const Window* window : visible) back_to_front.push_back(window->sdl);
  X11Placement::BringForward(back_to_front, request);
}
