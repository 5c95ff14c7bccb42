/*
 * Carries out the replay viewer's backend: replay keys are kept in a set that KeyDown reads, the
 * replay's pointer is painted at a whole client point, and the speed steps through kSpeeds with
 * the listener told of each change. Restart clears what one game left behind, and ViewerInput
 * turns the viewer's own keys into pauses, speed steps and jump requests.
 */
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
  // Flooring sends x = -0.5 to -1, where a plain cast would give 0.
  Painter().ShowPointer(form, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

void SdlWatchBackend::Restart() {
  NewClock();
  held_keys_.clear();
  Painter().HidePointer();
  jump_.reset();
  // Cleared so that the next Quit, not made for a jump, ends the program again.
  leaving_ = false;
}

void SdlWatchBackend::Faster() {
  // At the last index (speed 8) nothing changes and the listener is not told.
  if (speed_ + 1 == kSpeeds.size()) return;
  ++speed_;
  SpeedChanged();
}

void SdlWatchBackend::Slower() {
  if (speed_ == 0) return;
  --speed_;
  SpeedChanged();
}

void SdlWatchBackend::SpeedChanged() {
  if (speed_listener_) speed_listener_(Speed());
}

bool SdlWatchBackend::ViewerInput(WindowSystem& windows, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      // A held `+` steps the speed once, not once per repeat.
      if (event.key.repeat) return true;
      switch (event.key.keysym.sym) {
        case SDLK_SPACE: windows.SetPaused(!windows.Paused()); break;
        case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: Faster(); break;
        case SDLK_MINUS: case SDLK_KP_MINUS: Slower(); break;
        case SDLK_LEFT: AskJump({Jump::Kind::kBack}); break;
        case SDLK_RIGHT: AskJump({Jump::Kind::kForward}); break;
        case SDLK_HOME: AskJump({Jump::Kind::kStart}); break;
        default:
          // SDL's digit keycodes follow one another, so key 3 gives at = 3: the third tenth.
          if (event.key.keysym.sym >= SDLK_1 && event.key.keysym.sym <= SDLK_9)
            AskJump({Jump::Kind::kTenth, event.key.keysym.sym - SDLK_0});
          break;
      }
      return true;
    case SDL_WINDOWEVENT:
      // A close of a window that is none of these forms is left to other handling.
      if (event.window.event != SDL_WINDOWEVENT_CLOSE || !FormOf(event.window.windowID)) return false;
      windows.End();
      return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Swallowed so no click or motion reaches the game.
      return true;
    default:
      return false;
  }
}
