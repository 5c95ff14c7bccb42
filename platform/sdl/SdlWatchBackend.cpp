#include "platform/sdl/SdlWatchBackend.h"

#include <SDL.h>

#include <cmath>

#include "platform/WindowSystem.h"

void SdlWatchBackend::HoldKey(int virtual_key, bool down) {
  if (down)
    held_keys_.insert(virtual_key);
  else
    held_keys_.erase(virtual_key);
}

void SdlWatchBackend::ShowPointer(const Form& form, double x, double y) {
  Painter().ShowPointer(form, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

bool SdlWatchBackend::ViewerInput(WindowSystem& windows, const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_CLOSE || !FormOf(event.window.windowID)) return false;
      windows.End();
      return true;
    case SDL_KEYDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return true;
    default:
      return false;
  }
}
