#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/Form.h"
#include "platform/VideoSurface.h"
#include "platform/WindowSystem.h"

namespace {

XErrorHandler previous_x_error_handler = nullptr;

// SDL wakes its own event wait by sending an event to one of our windows over
// a second connection to the X server. When that window is destroyed at the
// same moment (a form unloads, the program ends), the server answers the
// late wake-up with BadWindow, which Xlib's default handler turns into
// exit(1). That answer is harmless: ignore it; every other error goes to the
// handler that was there before.
int IgnoreWakeUpOfAGoneWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_x_error_handler ? previous_x_error_handler(display, error) : 0;
}

}  // namespace

SdlBackend::SdlBackend() {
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
  if (!previous_x_error_handler) previous_x_error_handler = XSetErrorHandler(IgnoreWakeUpOfAGoneWindow);
  ready_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  start_ticks_ = SDL_GetTicks64();
  if (!ready_) return;
  wake_event_ = SDL_RegisterEvents(1);
  const std::uint32_t wake = wake_event_;
  VideoSurface::SetWakeHook([wake] {
    SDL_Event event{};
    event.type = wake;
    SDL_PushEvent(&event);
  });
}

SdlBackend::~SdlBackend() {
  VideoSurface::SetWakeHook(nullptr);
  for (auto& [form, window] : windows_) SDL_DestroyWindow(window.sdl);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::SetIcon(const Picture& mask, const Picture& sprite) {
  icon_ = sprite;
  for (std::size_t i = 0; i < icon_.pixels.size() && i < mask.pixels.size(); ++i)
    icon_.pixels[i] |= mask.pixels[i] == 0 ? 0xFF000000u : 0u;
}

std::int64_t SdlBackend::NowMicros() const {
  const std::uint64_t counter = SDL_GetPerformanceCounter();
  static const std::uint64_t start = counter;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  const std::uint64_t elapsed = counter - start;
  return static_cast<std::int64_t>(elapsed / frequency * 1000000 + elapsed % frequency * 1000000 / frequency);
}

bool SdlBackend::KeyDown(int virtual_key) const {
  if (virtual_key < 'A' || virtual_key > 'Z') return false;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return keys[SDL_SCANCODE_A + (virtual_key - 'A')] != 0;
}

std::string SdlBackend::ProgramFolder() const {
  std::string folder;
  if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool SdlBackend::OtherCopyRunning() {
  if (!single_instance_) single_instance_ = std::make_unique<SingleInstance>();
  return single_instance_->OtherCopyRunning();
}

void SdlBackend::FormShown(Form& form) {
  if (!ready_ || quit_) return;
  auto [it, created] = windows_.try_emplace(&form);
  Window& window = it->second;
  if (created) {
    const FormLayout& layout = form.Layout();
    const int x = layout.left ? *layout.left : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = layout.top ? *layout.top : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    window.sdl = SDL_CreateWindow(layout.caption.c_str(), x, y, layout.client_width, layout.client_height,
                                  SDL_WINDOW_HIDDEN);
    if (!window.sdl) {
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
  SDL_ShowWindow(window.sdl);
  SDL_RaiseWindow(window.sdl);
  window.stale = true;
  Present(form, window);
}

void SdlBackend::FormHidden(Form& form) {
  if (auto it = windows_.find(&form); it != windows_.end()) SDL_HideWindow(it->second.sdl);
}

void SdlBackend::FormDestroyed(Form& form) {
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

PixelRect SdlBackend::TakeChangedArea(Form& form, Window& window, const void* surface) {
  Canvas* canvas = form.GetCanvas();
  PixelRect area = canvas ? canvas->TakeDamage() : PixelRect{};
  std::uint64_t videos_version = 0;
  PixelRect video_boxes;
  for (const Control* control : form.Controls())
    if (const auto* box = dynamic_cast<const PictureBox*>(control); box && box->Visible()) {
      videos_version += box->hWnd()->Version();
      video_boxes = Union(video_boxes, box->DrawnArea());
    }
  if (videos_version != window.videos_version) area = Union(area, video_boxes);
  if (window.stale || surface != window.surface || form.PaintVersion() != window.controls_version)
    area = {0, 0, form.Layout().client_width, form.Layout().client_height};
  window.stale = false;
  window.surface = surface;
  window.controls_version = form.PaintVersion();
  window.videos_version = videos_version;
  return area;
}

void SdlBackend::Present(Form& form, Window& window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window.sdl);
  if (!surface) return;
  const PixelRect area = Intersect(TakeChangedArea(form, window, surface), {0, 0, surface->w, surface->h});
  if (area.Empty()) return;
  SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  if (surface->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface)) {
    painter_.Paint(form, {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4},
                   area);
  } else {
    // Another pixel layout: paint our own copy, then let SDL convert that part.
    const FormLayout& layout = form.Layout();
    frame_.width = layout.client_width;
    frame_.height = layout.client_height;
    frame_.pixels.resize(static_cast<std::size_t>(frame_.width) * frame_.height);
    painter_.Paint(form, {frame_.pixels.data(), frame_.width, frame_.height, frame_.width}, area);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame_.pixels.data(), frame_.width, frame_.height, 32,
                                                             frame_.width * 4, SDL_PIXELFORMAT_XRGB8888);
    if (!source) {
      window.stale = true;  // nothing reached the window: paint it whole next time
      return;
    }
    SDL_Rect target = rect;
    SDL_BlitSurface(source, &rect, surface, &target);
    SDL_FreeSurface(source);
  }
  SDL_UpdateWindowSurfaceRects(window.sdl, &rect, 1);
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
  switch (event.type) {
    case SDL_QUIT:
      windows.End();
      break;
    case SDL_MOUSEMOTION:
      if (Form* form = FormOf(event.motion.windowID))
        windows.DispatchMouse(*form, MouseAction::Move, 0, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (Form* form = FormOf(event.button.windowID); form && button_of(event.button.button))
        windows.DispatchMouse(*form, event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up,
                              button_of(event.button.button), event.button.x, event.button.y);
      break;
    case SDL_WINDOWEVENT:
      if (Form* form = FormOf(event.window.windowID)) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          windows.DispatchFrameClose(*form);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (auto it = windows_.find(form); it != windows_.end()) it->second.stale = true;
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
          // Without a window manager nobody gives our windows the keyboard
          // focus; take it when the pointer comes in, so the keys work.
          if (auto it = windows_.find(form); it != windows_.end()) SDL_SetWindowInputFocus(it->second.sdl);
        }
      }
      break;
    default:
      break;
  }
}

void SdlBackend::Run(WindowSystem& windows) {
  SDL_Event event;
  while (!quit_ && !windows.Ended()) {
    windows.FireDueTimers();
    PresentChanged();
    if (quit_ || windows.Ended()) break;
    const std::int64_t next_due = windows.NextDueMicros();
    std::int64_t remaining = 1000000;
    if (next_due != std::numeric_limits<std::int64_t>::max())
      remaining = std::min(next_due - NowMicros(), remaining);
    if (remaining <= 0) continue;
    if (remaining < 1000) {
      // SDL waits for events in whole milliseconds: sleep the last fraction
      // of one precisely (an event waits at most that long), so the timer
      // fires on time without spinning.
      std::this_thread::sleep_for(std::chrono::microseconds(remaining));
      continue;
    }
    if (SDL_WaitEventTimeout(&event, static_cast<int>(remaining / 1000))) {
      Handle(windows, event);
      while (!quit_ && SDL_PollEvent(&event)) Handle(windows, event);
    }
  }
}
