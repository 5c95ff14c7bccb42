// Whole battles from start-up, with every timer of the battle running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"

namespace {

using WholeBattle = BattleTest;

// The Bruiser walks in from -1100 at 7 pixels per frame tick and crosses its
// contact line (BruiserX + 60 >= 420) in the 209th frame tick, at 18810 ms;
// the next input tick loses the battle. The Thug would need 237 frame ticks.
TEST_F(WholeBattle, StandingStillLosesToTheBruiserAfterNineteenSeconds) {
  AdvanceToMs(18812.499);
  ASSERT_FALSE(game.Form10.Visible());
  EXPECT_EQ(state.BruiserX, 363);
  AdvanceToMs(18812.5);
  EXPECT_TRUE(game.Form10.Visible());
  EXPECT_EQ(state.EndingKind, 1);
  EXPECT_EQ(state.BattleClock, 14);
  EXPECT_GT(state.ThugX, 480);
  const std::vector<std::string> calls = Media();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "close music.mp3");
}

// A loss in the rescue countdown wins nothing, and the countdown stops.
TEST_F(WholeBattle, ALossDuringTheCountdownWinsNothing) {
  StopFrameTick();
  state.Wave = 5;
  state.BattleClock = 299;
  form().Label3.SetCaption("22");  // as the countdown reads at clock 299
  AdvanceToMs(1000);
  ASSERT_EQ(form().Label3.Caption(), "21");
  state.ThugX = 470;  // on the player
  AdvanceToMs(30000);
  EXPECT_TRUE(game.Form10.Visible());
  EXPECT_EQ(state.EndingKind, 1);
  EXPECT_EQ(state.BattleClock, 300);
}

}  // namespace
