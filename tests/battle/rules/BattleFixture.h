// A battle on the headless window system: Form5 shown at virtual time 0 as the
// loading screen shows it, with the media calls recorded instead of played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/Form5.h"
#include "game/HeadlessGame.h"

// The input tick asks for 3 ms and runs at the timer resolution.
inline constexpr std::int64_t kInputTickMicros = 15625;

// One battle. Table tests make a fresh one per case; BattleTest holds one.
class Battle : public HeadlessGame {
 public:
  Battle() {
    game.Form5.Show();
    media.TakeCalls();
  }

  Form5& form() { return *game.Form5.Get(); }

  // Fires the due timers one by one until the input tick has run `n` times.
  void InputTicks(int n) {
    const Timer* input_tick = &form().Timer2;
    for (int fired = 0; fired < n;) {
      const Timer* timer = backend.Step(windows, INT64_MAX);
      ASSERT_NE(timer, nullptr) << "no timer left to fire";
      if (timer == input_tick) ++fired;
    }
  }
  void AdvanceMs(double ms) { backend.AdvanceBy(windows, static_cast<std::int64_t>(ms * 1000)); }
  void AdvanceToMs(double ms) { backend.AdvanceTo(windows, static_cast<std::int64_t>(ms * 1000)); }
  double NowMs() const { return static_cast<double>(backend.NowMicros()) / 1000; }

  void Key(int key, bool down) { backend.SetKey(key, down); }
  // A mouse event at a client point of the battle screen.
  void Mouse(MouseAction action, double x, double y, int button = 0) {
    windows.DispatchMouse(*game.Form5.Get(), action, button, x, y);
  }

  // Keeps the enemies where a test puts them: the frame tick walks them.
  void StopFrameTick() { form().Timer1.SetEnabled(false); }
  // Leaves the damage tick alone with enemies placed on the player: the input
  // tick's contact test would end the battle.
  void StopInputTick() { form().Timer2.SetEnabled(false); }

  // The battle's media calls since the last look; the end screen's own video
  // is left out.
  std::vector<std::string> Media() {
    std::vector<std::string> calls = media.TakeCalls();
    std::erase_if(calls, [](const std::string& call) { return call.starts_with("video Form10."); });
    return calls;
  }

  GameState& state = game.state;
};

class BattleTest : public ::testing::Test, public Battle {};
