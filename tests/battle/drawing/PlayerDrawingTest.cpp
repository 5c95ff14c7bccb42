// The player's poses in the frame tick: standing, walking, the pistol.
#include <string>
#include <vector>

#include "tests/battle/drawing/BattleFixture.h"

namespace {

using PlayerDrawing = BattleTest;

// What the player is doing, as the input tick and the mouse leave it.
struct Inputs {
  // Flags are doubles holding 0 or 1, like the GameState fields they are copied into. gun_ready
  // defaults to 1, so an unset Inputs has the pistol loaded.
  double walking_left = 0;
  double walking_right = 0;
  double mouse_held = 0;
  double gun_ready = 1;
  double facing_right = 0;
};

// Only these five fields are written; the frame counters and PlayerActed are left for the caller
// to set.
void Apply(GameState& s, const Inputs& in) {
  s.WalkingLeft = in.walking_left;
  s.WalkingRight = in.walking_right;
  s.MouseHeld = in.mouse_held;
  s.GunReady = in.gun_ready;
  s.FacingRight = in.facing_right;
}

// Walking left or right, the button held with the pistol loaded or reloading.
constexpr Inputs kStandLeft{};
constexpr Inputs kStandRight{.facing_right = 1};
constexpr Inputs kWalkLeft{.walking_left = 1};
constexpr Inputs kWalkRight{.walking_right = 1};
constexpr Inputs kAimLeft{.mouse_held = 1};
constexpr Inputs kAimRight{.mouse_held = 1, .facing_right = 1};

struct BranchCase {
  const char* what;
  Inputs in;
  double walk_left_frame, walk_right_frame, pistol_frame;
  // acted_after is the PlayerActed the tick leaves, which starts each case at 0.
  std::string mask;  // empty: nothing drawn
  double walk_left_after, walk_right_after, pistol_after;
  double acted_after;
};

// Standing draws Picture10 or Picture2 by facing and touches no counter, and holding the button
// while reloading counts as standing. Walking left steps WalkLeftFrame from 1 to 4 through
// Picture2, 4, 6 and 8, wrapping 4 to 1, and walking wins over a held button. Aiming draws
// Picture18, 20 and 22 facing left or 24, 26 and 28 facing right for PistolFrame 1 to 3, wrapping
// 3 to 1. Only counter value 1 sets PlayerActed to 1.
TEST_F(PlayerDrawing, EachSituationDrawsItsPictureAndMovesOnlyItsCounter) {
  const std::vector<BranchCase> cases = {
      {"standing, facing right", kStandRight, 2, 3, 2, "Form6.Picture10", 2, 3, 2, 0},
      {"facing right, held while reloading", {.mouse_held = 1, .gun_ready = 0, .facing_right = 1}, 1, 1, 3,
       "Form6.Picture10", 1, 1, 3, 0},
      {"standing, facing left", kStandLeft, 2, 3, 2, "Form6.Picture2", 2, 3, 2, 0},
      {"facing left, held while reloading", {.mouse_held = 1, .gun_ready = 0}, 1, 1, 3, "Form6.Picture2", 1, 1, 3, 0},
      {"walking left 1", kWalkLeft, 1, 3, 2, "Form6.Picture2", 2, 3, 2, 1},
      {"walking left 2", kWalkLeft, 2, 3, 2, "Form6.Picture4", 3, 3, 2, 0},
      {"walking left 3", kWalkLeft, 3, 3, 2, "Form6.Picture6", 4, 3, 2, 0},
      {"walking left 4", kWalkLeft, 4, 3, 2, "Form6.Picture8", 1, 3, 2, 0},
      {"walking left, facing right", {.walking_left = 1, .facing_right = 1}, 2, 1, 1, "Form6.Picture4", 3, 1, 1, 0},
      {"walking left, button held", {.walking_left = 1, .mouse_held = 1}, 3, 1, 1, "Form6.Picture6", 4, 1, 1, 0},
      {"walking right 1", kWalkRight, 3, 1, 2, "Form6.Picture10", 3, 2, 2, 1},
      {"walking right 2", kWalkRight, 3, 2, 2, "Form6.Picture12", 3, 3, 2, 0},
      {"walking right 3", kWalkRight, 3, 3, 2, "Form6.Picture14", 3, 4, 2, 0},
      {"walking right 4", kWalkRight, 3, 4, 2, "Form6.Picture16", 3, 1, 2, 0},
      {"walking right, button held", {.walking_right = 1, .mouse_held = 1, .facing_right = 1}, 1, 2, 1,
       "Form6.Picture12", 1, 3, 1, 0},
      {"aiming left", kAimLeft, 2, 2, 1, "Form6.Picture18", 2, 2, 2, 1},
      {"firing left", kAimLeft, 2, 2, 2, "Form6.Picture20", 2, 2, 3, 0},
      {"pistol raised left", kAimLeft, 2, 2, 3, "Form6.Picture22", 2, 2, 1, 0},
      {"aiming right", kAimRight, 2, 2, 1, "Form6.Picture24", 2, 2, 2, 1},
      {"firing right", kAimRight, 2, 2, 2, "Form6.Picture26", 2, 2, 3, 0},
      {"pistol raised right", kAimRight, 2, 2, 3, "Form6.Picture28", 2, 2, 1, 0},
      {"both walking flags, which never happens", {.walking_left = 1, .walking_right = 1}, 1, 1, 1, "", 1, 1, 1, 0},
  };
  for (const BranchCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    Apply(s, c.in);
    s.WalkLeftFrame = c.walk_left_frame;
    s.WalkRightFrame = c.walk_right_frame;
    s.PistolFrame = c.pistol_frame;
    s.PlayerActed = 0;
    const std::vector<Blit> drawn = TickFigure("Player");
    if (c.mask.empty()) {
      EXPECT_TRUE(drawn.empty());
    } else {
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_EQ(drawn[0].mask, c.mask);
      EXPECT_EQ(drawn[0].x, 420);
      EXPECT_EQ(drawn[0].y, 273);
    }
    EXPECT_EQ(s.WalkLeftFrame, c.walk_left_after);
    EXPECT_EQ(s.WalkRightFrame, c.walk_right_after);
    EXPECT_EQ(s.PistolFrame, c.pistol_after);
    EXPECT_EQ(s.PlayerActed, c.acted_after);
  }
}

// The first picture of a cycle is drawn with PlayerActed already 1; the
// counter chose that picture and moves on by one in each tick.
TEST_F(PlayerDrawing, PlayerActedComesBeforeTheDrawingAndTheCounterMovesOnOncePerTick) {
  struct OrderCase {
    const char* what;
    Inputs in;
    double GameState::*counter;
  };
  const std::vector<OrderCase> cases = {
      {"walking left", kWalkLeft, &GameState::WalkLeftFrame},
      {"walking right", kWalkRight, &GameState::WalkRightFrame},
      {"aiming left", kAimLeft, &GameState::PistolFrame},
      {"aiming right", kAimRight, &GameState::PistolFrame},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    Apply(s, c.in);
    s.*c.counter = 1;
    s.PlayerActed = 0;
    std::vector<double> acted;  // PlayerActed at each player drawing
    // The observer records PlayerActed at the moment each player pair is drawn. The first tick
    // already sees 1, and the second tick keeps that 1 because nothing resets it.
    game.blit_observer = [&](std::string_view, std::string_view sprite, int, int) {
      if (FigureOf({"", std::string(sprite), 0, 0}) == "Player") acted.push_back(s.PlayerActed);
    };
    std::vector<double> counters;  // the counter after each tick
    for (int tick = 0; tick < 2; ++tick) {
      form().Timer1_Timer();
      counters.push_back(s.*c.counter);
    }
    EXPECT_EQ(acted, (std::vector<double>{1, 1}));
    EXPECT_EQ(counters, (std::vector<double>{2, 3}));
  }
}

struct ScriptStep {
  Inputs in;
  std::string mask;
};

struct ScriptCase {
  const char* what;
  std::vector<ScriptStep> steps;
  double walk_left_after, walk_right_after, pistol_after;
};

// Each counter keeps its value while another pose is shown. In the first case, six walking-left
// ticks draw frames 1, 2, 3, 4, 1, 2 and leave 3. Standing leaves it alone, so the next
// walking-left tick draws frame 3 (Picture6) and leaves 4.
TEST_F(PlayerDrawing, CyclesResumeWhereTheyBrokeOff) {
  const std::vector<ScriptCase> cases = {
      {"walking left six ticks, standing, walking left again",
       {{kWalkLeft, "Form6.Picture2"}, {kWalkLeft, "Form6.Picture4"}, {kWalkLeft, "Form6.Picture6"},
        {kWalkLeft, "Form6.Picture8"}, {kWalkLeft, "Form6.Picture2"}, {kWalkLeft, "Form6.Picture4"},
        {kStandRight, "Form6.Picture10"}, {kWalkLeft, "Form6.Picture6"}},
       4, 1, 1},
      {"walking right broken off by walking left",
       {{kWalkRight, "Form6.Picture10"}, {kWalkRight, "Form6.Picture12"}, {kWalkLeft, "Form6.Picture2"},
        {kWalkRight, "Form6.Picture14"}},
       2, 4, 1},
      {"button released after aiming and pressed again",
       {{kAimLeft, "Form6.Picture18"}, {kStandLeft, "Form6.Picture2"}, {kAimLeft, "Form6.Picture20"},
        {kAimLeft, "Form6.Picture22"}, {kAimLeft, "Form6.Picture18"}},
       1, 1, 2},
      {"pointer crosses to the right while the button is held",
       {{kAimLeft, "Form6.Picture18"}, {kAimRight, "Form6.Picture26"}, {kAimRight, "Form6.Picture28"},
        {kAimLeft, "Form6.Picture18"}},
       1, 1, 2},
      {"held while reloading: standing, the pose waits",
       {{kAimRight, "Form6.Picture24"}, {{.mouse_held = 1, .gun_ready = 0, .facing_right = 1}, "Form6.Picture10"},
        {{.mouse_held = 1, .gun_ready = 0}, "Form6.Picture2"}, {kAimRight, "Form6.Picture26"}},
       1, 1, 3},
      {"walking with the button held shows no pistol",
       {{kAimRight, "Form6.Picture24"}, {{.walking_right = 1, .mouse_held = 1, .facing_right = 1}, "Form6.Picture10"},
        {kAimRight, "Form6.Picture26"}},
       1, 2, 3},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    // All counters start at 1 in every case, because the script's expected pictures depend on it.
    s.WalkLeftFrame = s.WalkRightFrame = s.PistolFrame = 1;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      Apply(s, c.steps[i].in);
      const std::vector<Blit> drawn = TickFigure("Player");
      ASSERT_EQ(drawn.size(), 1u) << "tick " << i + 1;
      EXPECT_EQ(drawn[0].mask, c.steps[i].mask) << "tick " << i + 1;
    }
    EXPECT_EQ(s.WalkLeftFrame, c.walk_left_after);
    EXPECT_EQ(s.WalkRightFrame, c.walk_right_after);
    EXPECT_EQ(s.PistolFrame, c.pistol_after);
  }
}

TEST_F(PlayerDrawing, StandsFacingLeftFromBattleStartWithEveryCounterAt1) {
  for (int tick = 0; tick < 5; ++tick) {
    // With no input, every tick draws the standing-left pair at 420, 273, and no counter or
    // PlayerActed moves from its start value.
    EXPECT_EQ(TickFigure("Player"), std::vector<Blit>({{"Form6.Picture2", "Form6.Picture1", 420, 273}}));
  }
  const GameState& s = state();
  EXPECT_EQ(s.WalkLeftFrame, 1);
  EXPECT_EQ(s.WalkRightFrame, 1);
  EXPECT_EQ(s.PistolFrame, 1);
  EXPECT_EQ(s.PlayerActed, 0);
}

TEST_F(PlayerDrawing, PositionRoundsHalvesToEven) {
  // PlayerX is rounded half to even, so 420.5 becomes 420 and -3.5 becomes -4, while 419.6 simply
  // rounds to 420.
  const std::vector<std::pair<double, int>> cases = {{420.5, 420}, {421.5, 422}, {419.6, 420}, {-3.5, -4}};
  for (const auto& [x, drawn_x] : cases) {
    state().PlayerX = x;
    EXPECT_EQ(TickFigure("Player").at(0).x, drawn_x) << x;
  }
}

}  // namespace
