// The enemies in the frame tick: walking cycles, dying, respawn, and the waves
// that let each of them act.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/battle/drawing/BattleFixture.h"

namespace {

// An enemy's fields, and the figure name its pictures carry.
struct EnemyFields {
  const char* figure;
  // Pointers to members, so that one test body can read and set the fields of any enemy in a
  // GameState.
  double GameState::*x;
  double GameState::*y;
  double GameState::*hp;
  double GameState::*state;
  double GameState::*frame;
};

const EnemyFields kBrute = {"Brute", &GameState::BruteX, &GameState::BruteY, &GameState::BruteHp,
                            &GameState::BruteState, &GameState::BruteFrame};
const EnemyFields kCrawler = {"Crawler", &GameState::CrawlerX, &GameState::CrawlerY, &GameState::CrawlerHp,
                              &GameState::CrawlerState, &GameState::CrawlerFrame};
const EnemyFields kBruiser = {"Bruiser", &GameState::BruiserX, &GameState::BruiserY, &GameState::BruiserHp,
                              &GameState::BruiserState, &GameState::BruiserFrame};
const EnemyFields kThug = {"Thug", &GameState::ThugX, &GameState::ThugY, &GameState::ThugHp,
                           &GameState::ThugState, &GameState::ThugFrame};

using EnemyRules = BattleTest;

// A kill between ticks: dying state, frame 1, the dying height.
void Kill(GameState& s, const EnemyFields& e, double dying_y) {
  // Killing sets state 2 (dying) and restarts the dying count at frame 1. Money is untouched here,
  // because the pay comes only on the respawn tick.
  s.*e.state = 2;
  s.*e.frame = 1;
  s.*e.y = dying_y;
}

// One enemy's death and respawn. The respawned corner is the respawn spot plus one walking step,
// for example a Bruiser at -300 + 7 = -293, or -300 + 11 = -289 at speed 11.
struct DyingCase {
  const char* what;
  EnemyFields enemy;
  double wave;
  double bruiser_speed;
  double kill_x;
  double dying_y;
  Blit dying;                  // its pair; x and y unused
  std::vector<int> dying_xs;   // drawn x on each dying tick
  double x_after_dying;        // the stored x when the corpse has drifted
  Blit respawned;              // walking picture 1, drawn on the respawn tick
  double pay;
  double respawn_hp;
};

TEST_F(EnemyRules, DyingDriftsThenRespawnsDrawnOneStepInAndPays) {
  const std::vector<DyingCase> cases = {
      {"Brute at 700", kBrute, 4, 7, 700, 257, {"Form8.Picture12", "Form8.Picture11"}, {700, 700, 699, 699, 698}, 698,
       {"Form8.Picture2", "Form8.Picture1", 1392, 233}, 150, 300},
      {"Brute in wave 5", kBrute, 5, 7, 700, 257, {"Form8.Picture12", "Form8.Picture11"}, {700, 700, 699, 699, 698},
       698, {"Form8.Picture2", "Form8.Picture1", 1392, 233}, 150, 300},
      {"Crawler at 300, 302.5 rounds down", kCrawler, 3, 7, 300, 332, {"Form7.Picture30", "Form7.Picture29"},
       {300, 302, 305}, 307.5, {"Form7.Picture24", "Form7.Picture23", -543, 318}, 50, 130},
      {"Crawler at 301, 303.5 rounds up", kCrawler, 4, 7, 301, 332, {"Form7.Picture30", "Form7.Picture29"},
       {301, 304, 306}, 308.5, {"Form7.Picture24", "Form7.Picture23", -543, 318}, 50, 130},
      {"Bruiser at 500, speed 7", kBruiser, 1, 7, 500, 360, {"Form7.Picture22", "Form7.Picture21"},
       {500, 502, 504, 506}, 508, {"Form7.Picture14", "Form7.Picture13", -293, 273}, 30, 160},
      {"Bruiser at 500, speed 11", kBruiser, 3, 11, 500, 360, {"Form7.Picture22", "Form7.Picture21"},
       {500, 502, 504, 506}, 508, {"Form7.Picture14", "Form7.Picture13", -289, 273}, 30, 160},
      {"Thug at 700", kThug, 1, 7, 700, 360, {"Form7.Picture12", "Form7.Picture11"}, {700, 699, 698, 697}, 696,
       {"Form7.Picture2", "Form7.Picture1", 1194, 273}, 20, 130},
  };
  for (const DyingCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    s.Wave = c.wave;
    s.BruiserSpeed = c.bruiser_speed;
    s.Money = 40;
    s.*c.enemy.x = c.kill_x;
    Kill(s, c.enemy, c.dying_y);
    // The corpse is drawn where it lay before each tick's drift. A Crawler stored at 300 goes to
    // 302.5 and then 305, drawn at 300, 302 and 305, with the half rounded to even, and 307.5 is
    // stored after three ticks.
    for (int x : c.dying_xs) {
      EXPECT_EQ(TickFigure(c.enemy.figure),
                std::vector<Blit>({{c.dying.mask, c.dying.sprite, x, static_cast<int>(c.dying_y)}}));
      EXPECT_EQ(s.Money, 40);
    }
    // The drift can leave a fraction, so the stored x is compared within a tolerance.
    EXPECT_NEAR(s.*c.enemy.x, c.x_after_dying, 1e-9);
    EXPECT_EQ(s.*c.enemy.state, 2);

    // The tick after the last dying tick respawns the enemy. It draws walking picture 1 already
    // one step in, pays, restores hp, sets state 1 with frame 2 and moves y to the walking height.
    EXPECT_EQ(TickFigure(c.enemy.figure), std::vector<Blit>({c.respawned}));
    EXPECT_EQ(s.Money, 40 + c.pay);
    EXPECT_EQ(s.*c.enemy.hp, c.respawn_hp);
    EXPECT_EQ(s.*c.enemy.state, 1);
    EXPECT_EQ(s.*c.enemy.frame, 2);
    EXPECT_EQ(s.*c.enemy.y, c.respawned.y);
  }
}

struct SecondKillCase {
  const char* what;
  EnemyFields enemy;
  double kill_x;
  double dying_y;
  std::string dying_sprite;
  int dying_ticks;
  double pay;
};

// Every enemy runs in wave 5, so only the dying count decides what is drawn.
TEST_F(EnemyRules, SecondKillWhileDyingRestartsTheDyingPicturesAndPaysOnce) {
  const std::vector<SecondKillCase> cases = {
      {"Brute", kBrute, 700, 257, "Form8.Picture11", 5, 150},
      {"Crawler", kCrawler, 300, 332, "Form7.Picture29", 3, 50},
      {"Bruiser", kBruiser, 500, 360, "Form7.Picture21", 4, 30},
      {"Thug", kThug, 700, 360, "Form7.Picture11", 4, 20},
  };
  for (const SecondKillCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    s.Wave = 5;
    s.Money = 0;
    s.*c.enemy.x = c.kill_x;
    Kill(s, c.enemy, c.dying_y);
    // Killed again before the last dying tick: the count starts over.
    for (int tick = 1; tick < c.dying_ticks; ++tick) ASSERT_EQ(TickFigure(c.enemy.figure).at(0).sprite, c.dying_sprite);
    // The second kill comes one tick before the last dying tick, so it must reset the count to a
    // full run of dying ticks.
    Kill(s, c.enemy, c.dying_y);
    for (int tick = 1; tick <= c.dying_ticks; ++tick) {
      const std::vector<Blit> drawn = TickFigure(c.enemy.figure);
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_EQ(drawn[0].sprite, c.dying_sprite) << "dying tick " << tick << " after the second kill";
      EXPECT_EQ(s.Money, 0);
    }
    const std::vector<Blit> respawn = TickFigure(c.enemy.figure);
    ASSERT_EQ(respawn.size(), 1u);
    EXPECT_NE(respawn[0].sprite, c.dying_sprite);
    EXPECT_EQ(s.Money, c.pay);
    // Ten more ticks pay nothing more, so a death that was restarted still pays only once.
    for (int tick = 0; tick < 10; ++tick) Tick();
    EXPECT_EQ(s.Money, c.pay);
  }
}

struct WalkingCase {
  const char* what;
  EnemyFields enemy;
  double wave;
  double start_x;
  double step;
  std::vector<std::string> masks;  // walking pictures 1..N, mask names
  int y;
};

// Two whole cycles and one more tick: each wrap draws picture 1 in the same
// tick, one step on, so the enemy is drawn once in every tick.
TEST_F(EnemyRules, WalkingCyclesItsPicturesOneStepPerTickAndWrapsWithoutLosingATick) {
  const std::vector<WalkingCase> cases = {
      {"Brute", kBrute, 4, 900, -8,
       {"Form8.Picture2", "Form8.Picture4", "Form8.Picture6", "Form8.Picture8", "Form8.Picture10"}, 233},
      {"Crawler", kCrawler, 3, -100, 17, {"Form7.Picture24", "Form7.Picture26", "Form7.Picture28"}, 318},
      {"Bruiser", kBruiser, 5, -100, 7,
       {"Form7.Picture14", "Form7.Picture16", "Form7.Picture18", "Form7.Picture20"}, 273},
      {"Thug", kThug, 1, 900, -6, {"Form7.Picture2", "Form7.Picture4", "Form7.Picture6", "Form7.Picture8"}, 273},
  };
  for (const WalkingCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameState& s = state();
    s.Wave = c.wave;
    s.BruiserSpeed = 7;
    s.*c.enemy.x = c.start_x;
    s.*c.enemy.frame = 1;
    const int n = static_cast<int>(c.masks.size());
    // The drawn x is start + step × (tick + 1): the enemy moves before it is drawn. After 2n + 1
    // ticks, picture 1 was the last one drawn and the frame counter points at 2.
    for (int tick = 0; tick < 2 * n + 1; ++tick) {
      SCOPED_TRACE("tick " + std::to_string(tick + 1));
      const std::vector<Blit> drawn = TickFigure(c.enemy.figure);
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_EQ(drawn[0].mask, c.masks[static_cast<std::size_t>(tick % n)]);
      EXPECT_EQ(drawn[0].x, static_cast<int>(c.start_x + c.step * (tick + 1)));
      EXPECT_EQ(drawn[0].y, c.y);
    }
    EXPECT_EQ(s.*c.enemy.frame, 2);
  }
}

// The Bruiser's step is BruiserSpeed, read on each tick: 100 + 7 = 107, then 107 + 11 = 118. The
// tick never writes the speed back.
TEST_F(EnemyRules, BruiserReadsItsSpeedAfreshOnEveryTick) {
  GameState& s = state();
  s.BruiserX = 100;
  s.BruiserSpeed = 7;
  EXPECT_EQ(TickFigure("Bruiser").at(0).x, 107);
  s.BruiserSpeed = 11;
  EXPECT_EQ(TickFigure("Bruiser").at(0).x, 118);
  EXPECT_EQ(s.BruiserSpeed, 11);
}

// Every enemy on the canvas, some walking and some dying; in each value of
// Wave exactly the enemies of that wave are drawn, once each, and the others
// keep every field.
TEST_F(EnemyRules, OnlyTheEnemiesOfTheWaveActAndTheOthersStayPut) {
  struct WaveCase {
    double wave;
    std::vector<std::string> acting;
  };
  // Wave 2 lets no enemy act. Wave 5 lets all four act, in drawing order.
  const std::vector<WaveCase> cases = {
      {1, {"Bruiser", "Thug"}},
      {2, {}},
      {3, {"Crawler", "Bruiser"}},
      {4, {"Brute", "Crawler"}},
      {5, {"Brute", "Crawler", "Bruiser", "Thug"}},
  };
  const std::vector<EnemyFields> enemies = {kBrute, kCrawler, kBruiser, kThug};
  for (const WaveCase& c : cases) {
    for (double enemy_state : {1.0, 2.0}) {
      SCOPED_TRACE("wave " + std::to_string(c.wave) + ", state " + std::to_string(enemy_state));
      GameState& s = state();
      s.Wave = c.wave;
      double x = 100;
      for (const EnemyFields& e : enemies) {
        s.*e.x = x;
        x += 200;
        s.*e.y = 250;
        s.*e.hp = 99;
        s.*e.state = enemy_state;
        s.*e.frame = 2;
      }
      // A copy of the whole state, so that each field can be compared after the tick.
      const GameState before = s;
      std::vector<std::string> drawn;
      for (const Blit& blit : Tick()) {
        const std::string figure = FigureOf(blit);
        if (figure != "Bomb" && figure != "Player") drawn.push_back(figure);
      }
      EXPECT_EQ(drawn, c.acting);
      for (const EnemyFields& e : enemies) {
        const bool acts = std::find(c.acting.begin(), c.acting.end(), e.figure) != c.acting.end();
        // An acting enemy always changes its frame, whether walking or dying, while the others
        // must keep every field. Money is unchanged too, because no one respawns here.
        EXPECT_EQ(s.*e.frame == before.*e.frame, !acts) << e.figure;
        if (acts) continue;
        EXPECT_EQ(s.*e.x, before.*e.x) << e.figure;
        EXPECT_EQ(s.*e.y, before.*e.y) << e.figure;
        EXPECT_EQ(s.*e.hp, before.*e.hp) << e.figure;
        EXPECT_EQ(s.*e.state, before.*e.state) << e.figure;
      }
      EXPECT_EQ(s.Money, before.Money);
    }
  }
}

// A dying enemy whose wave ends lies where it is until its wave comes back,
// and then goes on with the dying tick it had reached.
TEST_F(EnemyRules, DyingPausesWhileTheWaveIsOff) {
  GameState& s = state();
  s.Wave = 1;
  s.ThugX = 700;
  Kill(s, kThug, 360);
  // The first dying tick is drawn at 700 and moves the frame on. Wave 3 leaves the Thug out, so it
  // is neither drawn nor advanced.
  EXPECT_EQ(TickFigure("Thug").at(0).x, 700);
  s.Wave = 3;
  for (int tick = 0; tick < 6; ++tick) EXPECT_TRUE(TickFigure("Thug").empty());
  s.Wave = 5;
  // Back in wave 5, the Thug resumes with its second dying tick, drawn at 699 after one drift, and
  // its frame becomes 3.
  EXPECT_EQ(TickFigure("Thug"), std::vector<Blit>({{"Form7.Picture12", "Form7.Picture11", 699, 360}}));
  EXPECT_EQ(s.ThugFrame, 3);
}

}  // namespace
