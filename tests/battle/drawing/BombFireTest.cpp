// The bomb and the blast fire in the frame tick.
#include <string>
#include <vector>

#include "tests/battle/drawing/BattleFixture.h"

namespace {

using BombFire = BattleTest;

// The bomb's position is rounded half to even: 420.5 is drawn at 420 and 421.5 at 422. Each case
// draws the same pair in all three ticks, so drawing neither moves nor removes the bomb.
TEST_F(BombFire, TheBombIsDrawnInEveryTickWhereItLies) {
  struct BombCase {
    double x, y;
    int drawn_x, drawn_y;
  };
  const std::vector<BombCase> cases = {
      {-1000, -1000, -1000, -1000},  // none planted yet
      {420, 365, 420, 365},          // planted by the player at 420
      {420.5, 365, 420, 365},
      {421.5, 365.5, 422, 366},
  };
  for (const BombCase& c : cases) {
    state().BombX = c.x;
    state().BombY = c.y;
    for (int tick = 0; tick < 3; ++tick) {
      EXPECT_EQ(TickFigure("Bomb"), std::vector<Blit>({{"Form6.Picture29", "Form6.Picture30", c.drawn_x, c.drawn_y}}))
          << c.x << ", " << c.y;
    }
  }
}

// Starting from BlastFrame 1, each tick draws the fire picture for the current frame and then adds
// one, so after tick 1 the frame is 2. The sixth tick instead resets the frame to 1, clears
// BlastActive and sets BombState to 1.
TEST_F(BombFire, TheFireShowsSixPicturesAndTheSixthEndsTheBlast) {
  GameState& s = state();
  s.BombState = 0;
  s.BlastActive = 1;
  s.BlastFrame = 1;
  s.BlastX = 386;
  s.BlastY = 278;
  const std::vector<Blit> fire = {
      {"Form6.Picture32", "Form6.Picture31", 386, 278}, {"Form6.Picture34", "Form6.Picture33", 386, 278},
      {"Form6.Picture36", "Form6.Picture35", 386, 278}, {"Form6.Picture38", "Form6.Picture37", 386, 278},
      {"Form6.Picture40", "Form6.Picture39", 386, 278}, {"Form6.Picture42", "Form6.Picture41", 386, 278},
  };
  for (std::size_t tick = 0; tick < fire.size(); ++tick) {
    SCOPED_TRACE("fire tick " + std::to_string(tick + 1));
    EXPECT_EQ(TickFigure("Fire"), std::vector<Blit>({fire[tick]}));
    const bool last = tick + 1 == fire.size();
    EXPECT_EQ(s.BombState, last ? 1 : 0);
    EXPECT_EQ(s.BlastActive, last ? 0 : 1);
    EXPECT_EQ(s.BlastFrame, last ? 1 : static_cast<double>(tick + 2));
  }
  // Once the blast has ended, the fire is not drawn again and its fields stay as the last fire
  // tick left them.
  for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(TickFigure("Fire").empty());
  EXPECT_EQ(s.BlastFrame, 1);
  EXPECT_EQ(s.BombState, 1);
}

TEST_F(BombFire, NoFireWithoutABlast) {
  GameState& s = state();
  // With BlastActive 0, the tick leaves BlastFrame and BombState alone whatever frame was stored.
  for (double frame : {1.0, 3.0, 6.0}) {
    s.BlastActive = 0;
    s.BlastFrame = frame;
    s.BombState = 0;
    EXPECT_TRUE(TickFigure("Fire").empty()) << frame;
    EXPECT_EQ(s.BlastFrame, frame);
    EXPECT_EQ(s.BombState, 0);
  }
}

}  // namespace
