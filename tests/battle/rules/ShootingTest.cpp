// Shooting: the clip drain and the empty check, the reload, the gunshot
// trigger and its cooldown, and the mouse buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BattleFixture.h"

namespace {

using Shooting = BattleTest;

// The instants (ms) of the gunshots recorded while the clock runs to `end_ms`,
// timer by timer.
std::vector<double> GunshotTimes(Battle& b, double end_ms) {
  std::vector<double> times;
  while (b.backend.Step(b.windows, static_cast<std::int64_t>(end_ms * 1000))) {
    for (const std::string& call : b.Media())
      if (call == "sound /music/gun.wav") times.push_back(b.NowMs());
  }
  return times;
}

TEST_F(Shooting, AFullClipRunsEmptyInTheTickAfterTheDrainBelowTwoAndAHalf) {
  Mouse(MouseAction::Down, 300, 300, 1);
  double width = 509;
  for (int i = 0; i < 562; ++i) width -= 0.9;
  InputTicks(562);
  EXPECT_NEAR(form().Picture1.Width(), 3.2, 1e-6);
  EXPECT_EQ(form().Picture1.Width(), width);
  EXPECT_EQ(state.GunReady, 1);
  InputTicks(1);
  EXPECT_NEAR(form().Picture1.Width(), 2.3, 1e-6);
  EXPECT_EQ(state.GunReady, 1);  // the check came before this tick's drain
  EXPECT_FALSE(form().Timer3.Enabled());
  InputTicks(1);
  EXPECT_EQ(state.GunReady, 0);
  EXPECT_TRUE(form().Timer3.Enabled());
  EXPECT_NEAR(form().Picture1.Width(), 2.3, 1e-6);  // an empty clip drains no further
}

TEST_F(Shooting, ReloadAddsFiveEvery50MsSoundsTwiceAndStopsAtFiveHundred) {
  form().Picture1.SetWidth(2.3);
  InputTicks(1);  // the empty check starts the reload
  ASSERT_EQ(state.GunReady, 0);
  const double enabled_at = NowMs();

  // Every input tick enables the reload timer again; its first tick still
  // comes one full interval after the first enabling.
  AdvanceToMs(enabled_at + 49.999);
  EXPECT_EQ(form().Picture1.Width(), 2.3);

  std::vector<int> sound_ticks;
  double expected = 2.3;
  for (int tick = 1; tick <= 100; ++tick) {
    AdvanceToMs(enabled_at + 50.0 * tick);
    expected += 5;
    ASSERT_NEAR(form().Picture1.Width(), expected, 1e-9) << "reload tick " << tick;
    const std::vector<std::string> calls = Media();
    if (std::find(calls.begin(), calls.end(), "play perez.mp3") != calls.end()) sound_ticks.push_back(tick);
  }
  EXPECT_NEAR(form().Picture1.Width(), 502.3, 1e-9);
  EXPECT_EQ(state.GunReady, 0);
  EXPECT_EQ(sound_ticks, (std::vector<int>{11, 12}));  // the ticks that begin at 52.3 and 57.3

  AdvanceToMs(enabled_at + 50.0 * 101);
  EXPECT_EQ(state.GunReady, 1);
  EXPECT_FALSE(form().Timer3.Enabled());
  EXPECT_NEAR(form().Picture1.Width(), 502.3, 1e-9);  // the loading tick adds nothing
}

struct FiringCase {
  int key;  // held with the button, 0 for none
  bool drains;
};

TEST(ShootingTimes, GunshotsFollowEvery550MsPlusAtMostOneInputTick) {
  const std::vector<FiringCase> cases{{0, true}, {'A', false}, {'D', false}, {'Q', false}, {'E', false}};
  for (const FiringCase& c : cases) {
    Battle b;
    if (c.key != 0) b.Key(c.key, true);
    b.Mouse(MouseAction::Down, 300, 300, 1);
    const std::vector<double> shots = GunshotTimes(b, 5000);
    ASSERT_GE(shots.size(), 8u) << "key " << c.key;
    EXPECT_EQ(shots.front(), 15.625);  // the first input tick after the press
    for (std::size_t i = 1; i < shots.size(); ++i) {
      EXPECT_GE(shots[i] - shots[i - 1], 550.0) << "shot " << i;
      EXPECT_LE(shots[i] - shots[i - 1], 550.0 + 15.625) << "shot " << i;
    }
    EXPECT_EQ(b.form().Picture1.Width() < 509, c.drains) << "key " << c.key;
    EXPECT_EQ(b.state.PlayerX, 420);  // no walking with the button held
  }
}

TEST_F(Shooting, APressAndReleaseBetweenTwoInputTicksNeitherSoundsNorDrains) {
  AdvanceToMs(20);
  Mouse(MouseAction::Down, 300, 300, 1);
  AdvanceToMs(25);
  Mouse(MouseAction::Up, 300, 300, 1);
  AdvanceToMs(1000);
  for (const std::string& call : Media()) EXPECT_NE(call, "sound /music/gun.wav");
  EXPECT_EQ(form().Picture1.Width(), 509);
  EXPECT_EQ(state.TriggerState, 1);
}

TEST_F(Shooting, AnyButtonFiresAndReleasingOneOfTwoStopsFiring) {
  Mouse(MouseAction::Down, 300, 300, 2);
  InputTicks(1);
  EXPECT_EQ(Media(), std::vector<std::string>{"sound /music/gun.wav"});
  Mouse(MouseAction::Down, 300, 300, 1);
  Mouse(MouseAction::Up, 300, 300, 2);
  EXPECT_EQ(state.MouseHeld, 0);
  const double width = form().Picture1.Width();
  AdvanceMs(1000);
  EXPECT_EQ(form().Picture1.Width(), width);
  for (const std::string& call : Media()) EXPECT_NE(call, "sound /music/gun.wav");
}

TEST_F(Shooting, AClipEmptiedDuringTheCooldownWaitsForTheReloadBeforeTheNextShot) {
  form().Picture1.SetWidth(3.0);
  Mouse(MouseAction::Down, 300, 300, 1);
  InputTicks(1);  // gunshot, and the drain to 2.1
  ASSERT_EQ(Media(), std::vector<std::string>{"sound /music/gun.wav"});
  InputTicks(1);  // empty: the reload starts at 31.25 ms
  ASSERT_EQ(state.GunReady, 0);

  AdvanceToMs(565.625);  // the cooldown ends on time
  EXPECT_EQ(state.TriggerState, 1);
  EXPECT_FALSE(form().Timer9.Enabled());

  // 101 reload ticks from 2.1: loaded at 31.25 + 5050 ms; the next input tick shoots.
  const std::vector<double> shots = GunshotTimes(*this, 5200);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.front(), 5093.75);
  EXPECT_EQ(state.GunReady, 1);
}

}  // namespace
