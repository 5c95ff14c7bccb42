// SdlWatchBackend: the SDL backend made for watching a replay: the game's
// windows shown as the replay drives them (see SdlReplay.h).
//
// It differs from the SdlBackend of play in these, and in nothing else:
// - The clock is virtual: only the replay moves it.
// - KeyDown answers the replay's keys (HoldKey), never the keyboard's.
// - The replay's pointer is drawn over the windows (ShowPointer).
// - The viewer's keys and clicks reach nothing; closing any window's frame
//   ends the program.
// - No single-copy lock is taken: a replay may be watched beside a game
//   being played.
// - The windows keep the design's places for the window system
//   (ClientPlace answers none), as in the simulator, wherever the window
//   manager put them.
#pragma once

#include <set>

#include "platform/sdl/SdlBackend.h"

class SdlWatchBackend : public SdlBackend {
 public:
  SdlWatchBackend() : SdlBackend(GameClock::Source::kVirtual) {}

  // Holds a replay's key down or lets it go.
  void HoldKey(int virtual_key, bool down);
  // The replay's pointer is at client point (x, y) of `form`.
  void ShowPointer(const Form& form, double x, double y);

  bool KeyDown(int virtual_key) const override { return held_keys_.contains(virtual_key); }
  bool OtherCopyRunning() override { return false; }
  std::optional<DesktopPoint> ClientPlace(const Form&) const override { return std::nullopt; }

 protected:
  bool ViewerInput(WindowSystem& windows, const SDL_Event& event) override;

 private:
  std::set<int> held_keys_;
};
