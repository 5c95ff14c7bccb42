// SdlWatchBackend: the SDL backend made for watching a replay: the game's
// windows shown as the replay drives them (see SdlReplay.h).
//
// It differs from the SdlBackend of play in these, and in nothing else:
// - The clock is virtual: only the replay moves it.
// - KeyDown answers the replay's keys (HoldKey), never the keyboard's.
// - The replay's pointer is drawn over the windows (ShowPointer).
// - The viewer's keys and clicks reach nothing of the game; closing any
//   window's frame ends the program. The viewer's own keys (not repeats):
//   Space pauses the game and lets it go on (the pause's veil shows, as in
//   play); `+` and `-` (also `=` and the keypad's) make the replay faster or
//   slower, through kSpeeds, stopping at either end; the speed is told to
//   OnSpeedChange's listener; Left and Right jump 5 s back and forward, Home
//   to the start, 1 to 9 to that tenth of the replay (TakeJump; SdlReplay
//   says where, and the program builds the game again there).
// - Every window shows what ShowStatus says (the replay's time, its length
//   and its speed) in a bar in its bottom-left corner, drawn over the
//   window's picture, never on the game's canvas.
// - No single-copy lock is taken: a replay may be watched beside a game
//   being played.
// - The windows keep the design's places for the window system
//   (ClientPlace answers none), as in the simulator, wherever the window
//   manager put them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/sdl/SdlBackend.h"

class SdlWatchBackend : public SdlBackend {
 public:
  // The speeds a replay is shown at, in game seconds for each second.
  static constexpr std::array<double, 6> kSpeeds{0.25, 0.5, 1, 2, 4, 8};
  static constexpr std::size_t kNormalSpeed = 2;

  SdlWatchBackend() : SdlBackend(GameClock::Source::kVirtual) {}

  double Speed() const { return kSpeeds[speed_]; }
  // The next speed up or down, as `+` and `-` do.
  void Faster();
  void Slower();
  // Told of every change of the speed.
  void OnSpeedChange(std::function<void(double)> listener) { speed_listener_ = std::move(listener); }
  // What every window's status bar shows.
  void ShowStatus(std::string status) { ShowStatusBar(std::move(status)); }

  // A jump the viewer's keys asked for, or one to a game instant.
  struct Jump {
    enum class Kind { kBack, kForward, kStart, kTenth, kTo } kind;
    std::int64_t at = 0;  // kTenth: 1 to 9; kTo: the instant in microseconds
  };
  // Asks for a jump as the keys do.
  void AskJump(Jump jump) { jump_ = jump; }
  // The jump asked for since the last call, if any.
  std::optional<Jump> TakeJump() { return std::exchange(jump_, std::nullopt); }
  // The game is left for a jump: the windows' end that follows leaves the
  // windows up, and Restart() makes the backend ready for the next game.
  void LeaveForJump() { leaving_ = true; }
  // For a game built again from its start: a new clock at zero, no replay
  // key held, no pointer.
  void Restart();
  void Quit() override {
    if (!leaving_) SdlBackend::Quit();
  }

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
  void SpeedChanged();

  std::set<int> held_keys_;
  std::optional<Jump> jump_;
  bool leaving_ = false;
  std::size_t speed_ = kNormalSpeed;
  std::function<void(double)> speed_listener_;
};
