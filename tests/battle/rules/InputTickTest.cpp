// The input tick: walking and the keys that block it, the facing, the
// standing picture before the frame tick takes over, the shop key, and what a
// loss leaves undone in its tick.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "BattleFixture.h"
#include "assets/Pictures.h"
#include "platform/Canvas.h"
#include "screens/Form10.h"
#include "screens/Form9.h"

namespace {

using InputTick = BattleTest;

struct WalkCase {
  int key;
  int ticks;
  double x;
  double walking_left;
  double walking_right;
};

TEST(Walking, WalksByTwoPointNinePerTickWithNoBoundAtTheEdges) {
  const std::vector<WalkCase> cases{
      {'A', 1, 417.1, 1, 0},
      {'A', 100, 130, 1, 0},
      {'A', 200, -160, 1, 0},  // past the left edge
      {'D', 100, 710, 0, 1},
      {'D', 200, 1000, 0, 1},  // past the right edge
  };
  for (const WalkCase& c : cases) {
    Battle b;
    b.Key(c.key, true);
    b.InputTicks(c.ticks);
    b.Key(c.key, false);
    EXPECT_NEAR(b.state.PlayerX, c.x, 1e-9) << char(c.key) << " for " << c.ticks << " ticks";
    EXPECT_EQ(b.state.WalkingLeft, c.walking_left);
    EXPECT_EQ(b.state.WalkingRight, c.walking_right);
    b.InputTicks(1);  // no key, no button: the player stands
    EXPECT_EQ(b.state.WalkingLeft, 0);
    EXPECT_EQ(b.state.WalkingRight, 0);
    EXPECT_NEAR(b.state.PlayerX, c.x, 1e-9);
  }
}

struct BlockedCase {
  int walk_key;               // the walk that set the flags last
  std::vector<int> combo;     // held together afterwards
  bool button;                // a mouse button held as well
};

TEST_F(InputTick, KeyCombinationsAndTheButtonBlockWalkingAndKeepTheFlags) {
  const std::vector<BlockedCase> cases{
      {'A', {'A', 'D'}, false}, {'D', {'A', 'D'}, false}, {'A', {'A', 'Q'}, false}, {'A', {'A', 'E'}, false},
      {'D', {'D', 'Q'}, false}, {'D', {'D', 'E'}, false}, {'A', {'A'}, true},        {'D', {'D'}, true},
  };
  for (const BlockedCase& c : cases) {
    Key(c.walk_key, true);
    InputTicks(2);
    Key(c.walk_key, false);
    const double x = state.PlayerX;
    const double left = state.WalkingLeft, right = state.WalkingRight;
    for (int key : c.combo) Key(key, true);
    if (c.button) Mouse(MouseAction::Down, 300, 300, 1);
    InputTicks(10);
    EXPECT_EQ(state.PlayerX, x) << "walking with " << char(c.walk_key) << " then a blocked combination";
    EXPECT_EQ(state.WalkingLeft, left);
    EXPECT_EQ(state.WalkingRight, right);
    for (int key : c.combo) Key(key, false);
    if (c.button) Mouse(MouseAction::Up, 300, 300, 1);
    if (game.Form9.Visible()) game.Form9.Hide();
  }
}

struct FacingCase {
  double pointer_x;
  double facing_before;
  double facing_after;
};

TEST_F(InputTick, FacesThePointerComparedWithThePlayersLeftEdge) {
  state.PlayerX = 417.1;
  const std::vector<FacingCase> cases{
      {417.0, 1, 0}, {417.2, 0, 1}, {417.1, 0, 0}, {417.1, 1, 1}, {10, 1, 0}, {990, 0, 1},
  };
  for (const FacingCase& c : cases) {
    state.FacingRight = c.facing_before;
    Mouse(MouseAction::Move, c.pointer_x, 300);
    EXPECT_EQ(state.FacingRight, c.facing_after) << "pointer at " << c.pointer_x;
  }
}

TEST_F(InputTick, WalkingPastAStillPointerDoesNotTurnThePlayer) {
  Mouse(MouseAction::Move, 500, 300);
  ASSERT_EQ(state.FacingRight, 1);
  Key('D', true);
  InputTicks(100);  // the player's left edge is now at 710, right of the pointer
  EXPECT_GT(state.PlayerX, 500);
  EXPECT_EQ(state.FacingRight, 1);
}

TEST_F(InputTick, DrawsAndShowsTheStandingPlayerOnlyUntilTheFrameTickTakesOver) {
  StopFrameTick();
  std::vector<std::string> blits;
  game.blit_observer = [&](std::string_view mask, std::string_view sprite, int x, int y) {
    blits.push_back(std::string(mask) + " " + std::string(sprite) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  InputTicks(1);
  EXPECT_EQ(blits, std::vector<std::string>{"Form6.Picture2 Form6.Picture1 420 273"});
  Canvas expected(999, 487, &assets::Get("Form5", "background"));
  expected.Clear();
  expected.MaskedBlit(assets::Get("Form6", "Picture2"), assets::Get("Form6", "Picture1"), 420, 273);
  EXPECT_EQ(form().GetCanvas()->pixels().pixels, expected.pixels().pixels);
  InputTicks(2);
  EXPECT_EQ(backend.Refreshes(), 3);
  const auto version = form().GetCanvas()->Version();
  state.PlayerActed = 1;
  InputTicks(3);
  EXPECT_EQ(backend.Refreshes(), 3);
  EXPECT_EQ(form().GetCanvas()->Version(), version);
  EXPECT_EQ(blits.size(), 3u);
}

TEST_F(InputTick, HoldingEShowsTheOneShopAndTheBattleGoesOn) {
  Key('E', true);
  InputTicks(1);
  ASSERT_TRUE(game.Form9.Visible());
  const Form9* shop = game.Form9.Get();
  InputTicks(64);
  EXPECT_EQ(game.Form9.Get(), shop);
  EXPECT_TRUE(game.Form9.Visible());
  EXPECT_TRUE(form().Timer2.Enabled());
  EXPECT_EQ(state.BattleClock, -3);  // one second of battle went by behind the shop
  EXPECT_EQ(state.PlayerX, 420);     // E blocks walking
}

// The losing tick: the Thug stands on its contact line with the player at 420.
struct LossCase {
  std::vector<int> keys;
  bool button;
  std::vector<std::string> media;
};

TEST(LosingTick, TheRestOfTheLosingTickChangesNothingThePlayerCanSeeOrHear) {
  const std::vector<LossCase> cases{
      {{}, false, {"close music.mp3"}},
      {{'E'}, false, {"close music.mp3"}},                           // no shop over the end screen
      {{'Q'}, false, {"close music.mp3"}},                           // no bomb beep
      {{'A'}, false, {"close music.mp3"}},                           // no walking
      {{'D'}, false, {"close music.mp3"}},
      {{}, true, {"sound /music/gun.wav", "close music.mp3"}},  // the shot comes before the contact test
  };
  for (const LossCase& c : cases) {
    Battle b;
    b.state.ThugX = 480;
    for (int key : c.keys) b.Key(key, true);
    if (c.button) b.Mouse(MouseAction::Down, 300, 300, 1);
    b.InputTicks(1);
    EXPECT_TRUE(b.game.Form10.Visible());
    EXPECT_EQ(b.Media(), c.media);
    EXPECT_FALSE(b.game.Form9.Visible());
    EXPECT_EQ(b.state.PlayerX, 420);
    EXPECT_EQ(b.state.BombState, 1);
    EXPECT_EQ(b.state.EndingKind, 1);
    // Nothing of the battle ticks on: no frame, no input, no clock.
    b.AdvanceMs(2000);
    EXPECT_EQ(b.state.BattleClock, -4);
    EXPECT_EQ(b.state.PlayerX, 420);
    EXPECT_TRUE(b.Media().empty());
  }
}

}  // namespace
