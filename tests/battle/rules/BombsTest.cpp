// Bombs: planting, the keys that prevent it, and the fuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"

namespace {

using Bombs = BattleTest;

TEST_F(Bombs, APlantedBombExplodesWhereItLayAfterItsFuse) {
  StopFrameTick();
  Key('Q', true);
  InputTicks(1);
  Key('Q', false);
  EXPECT_EQ(Media(), std::vector<std::string>{"play beep.wav"});
  EXPECT_EQ(state.BombState, 0);
  EXPECT_EQ(state.BombX, 420);
  EXPECT_EQ(state.BombY, 365);
  EXPECT_EQ(state.Bombs, 3);  // taken off at the explosion, not now
  EXPECT_TRUE(form().Timer4.Enabled());

  // The player walks away; the bomb stays.
  Key('D', true);
  AdvanceToMs(15.625 + 1999.999);
  EXPECT_EQ(state.BombX, 420);
  EXPECT_EQ(state.BlastActive, 0);
  Key('D', false);

  AdvanceToMs(15.625 + 2000);
  EXPECT_EQ(Media(), std::vector<std::string>{"play bah.mp3"});
  EXPECT_EQ(state.Bombs, 2);
  EXPECT_EQ(state.BlastActive, 1);
  EXPECT_EQ(state.BlastX, 386);
  EXPECT_EQ(state.BlastY, 278);
  EXPECT_EQ(state.BombX, -1000);
  EXPECT_EQ(state.BombY, -1000);
  EXPECT_FALSE(form().Timer4.Enabled());
  EXPECT_GT(state.PlayerX, 700);  // the player walked away meanwhile
}

struct NoPlantCase {
  const char* what;
  std::vector<int> keys;
  bool button;
  int bombs;
  double bomb_state;
};

TEST(BombPlanting, QPlantsOnlyAloneWithABombInHandAndNoneOut) {
  const std::vector<NoPlantCase> cases{
      {"Q and A", {'Q', 'A'}, false, 3, 1}, {"Q and D", {'Q', 'D'}, false, 3, 1},
      {"Q and E", {'Q', 'E'}, false, 3, 1}, {"Q with the button", {'Q'}, true, 3, 1},
      {"no bombs", {'Q'}, false, 0, 1},     {"a bomb out", {'Q'}, false, 3, 0},
  };
  for (const NoPlantCase& c : cases) {
    Battle b;
    b.state.Bombs = c.bombs;
    b.state.BombState = c.bomb_state;
    for (int key : c.keys) b.Key(key, true);
    if (c.button) b.Mouse(MouseAction::Down, 300, 300, 1);
    b.InputTicks(5);
    for (const std::string& call : b.Media()) EXPECT_NE(call, "play beep.wav") << c.what;
    EXPECT_EQ(b.state.BombX, -1000) << c.what;
    EXPECT_FALSE(b.form().Timer4.Enabled()) << c.what;
  }
}

// The frame tick ends the fire; the next input tick with Q still down plants
// the next bomb at the player's place.
TEST_F(Bombs, HoldingQPlantsTheNextBombAsSoonAsTheFireHasEnded) {
  Key('Q', true);
  InputTicks(1);
  ASSERT_EQ(Media(), std::vector<std::string>{"play beep.wav"});
  double fire_ended_at = 0;
  double second_beep_at = 0;
  while (second_beep_at == 0 && NowMs() < 4000) {
    const double bomb_state = state.BombState;
    backend.Step(windows, INT64_MAX);
    if (bomb_state == 0 && state.BombState == 1) fire_ended_at = NowMs();
    for (const std::string& call : Media())
      if (call == "play beep.wav") second_beep_at = NowMs();
  }
  ASSERT_GT(fire_ended_at, 15.625 + 2000 + 450);  // six frame ticks of fire after the explosion
  EXPECT_GE(second_beep_at, fire_ended_at);
  EXPECT_LE(second_beep_at, fire_ended_at + 15.625);
  EXPECT_EQ(state.Bombs, 2);
  EXPECT_EQ(state.BombX, 420);
  EXPECT_EQ(state.BombState, 0);
}

// Buying bombs sets the fuse to 400 ms, which restarts a burning fuse.
TEST_F(Bombs, ANewFuseIntervalRestartsTheBurningFuse) {
  Key('Q', true);
  InputTicks(1);
  Key('Q', false);
  AdvanceToMs(1000);
  form().Timer4.SetInterval(400);
  AdvanceToMs(1399.999);
  EXPECT_EQ(state.BlastActive, 0);
  AdvanceToMs(1400);
  EXPECT_EQ(state.BlastActive, 1);
  EXPECT_EQ(state.Bombs, 2);
}

}  // namespace
