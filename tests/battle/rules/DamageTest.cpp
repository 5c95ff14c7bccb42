// Damage, kills and contact: the hover boxes, the damage tick, the blast band,
// the money caption and the contact lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BattleFixture.h"

namespace {

using Damage = BattleTest;

// The four enemies' fields, for tables.
struct Enemy {
  const char* name;
  // Pointers to members of GameState let one table row read or write a given enemy's field on any
  // Battle's state, as in state.*enemy->x.
  double GameState::*x;
  double GameState::*y;
  double GameState::*hp;
  double GameState::*state;
  double GameState::*frame;
  double GameState::*hovered;
};

const Enemy kBrute{"Brute", &GameState::BruteX, &GameState::BruteY, &GameState::BruteHp,
                   &GameState::BruteState, &GameState::BruteFrame, &GameState::BruteHovered};
const Enemy kCrawler{"Crawler", &GameState::CrawlerX, &GameState::CrawlerY, &GameState::CrawlerHp,
                     &GameState::CrawlerState, &GameState::CrawlerFrame, &GameState::CrawlerHovered};
const Enemy kBruiser{"Bruiser", &GameState::BruiserX, &GameState::BruiserY, &GameState::BruiserHp,
                     &GameState::BruiserState, &GameState::BruiserFrame, &GameState::BruiserHovered};
const Enemy kThug{"Thug", &GameState::ThugX, &GameState::ThugY, &GameState::ThugHp,
                  &GameState::ThugState, &GameState::ThugFrame, &GameState::ThugHovered};
// The order here is the order of the `before` array and the index loop in the wave test; keep the
// two in step.
const Enemy* const kEnemies[] = {&kBrute, &kCrawler, &kBruiser, &kThug};

// Runs the clock to the next damage tick (every 100 ms from start-up).
void NextDamageTick(Battle& b) {
  // Always the next multiple of 100 strictly after now: at 15.625 ms it gives 100, and at exactly
  // 100 it gives 200, so each call runs exactly one more damage tick.
  const double next = (static_cast<int>(b.NowMs() / 100) + 1) * 100.0;
  b.AdvanceToMs(next);
}

struct HoverCase {
  const Enemy* enemy;
  double x, y;  // the enemy's corner
  double width, height;
};

TEST_F(Damage, HoverBoxesAreStrictOnEveryEdge) {
  // Without this the frame tick would walk the enemies off the boxes placed below.
  StopFrameTick();
  // Four boxes apart from each other on the open floor of the screen.
  const std::vector<HoverCase> boxes{
      {&kBrute, 20, 250, 140, 140},
      {&kCrawler, 200.5, 250, 100, 90},
      {&kBruiser, 350, 250.5, 80, 120},
      {&kThug, 500, 250, 80, 120},
  };
  // All four are placed before any point is tried, so each point also checks that no other enemy's
  // box reacts.
  for (const HoverCase& box : boxes) {
    state.*box.enemy->x = box.x;
    state.*box.enemy->y = box.y;
  }
  for (const HoverCase& box : boxes) {
    struct Point {
      double x, y;
      bool inside;
    };
    const double right = box.x + box.width, bottom = box.y + box.height;
    // Half a pixel inside two opposite corners counts as hovered; a point on any of the four edges
    // does not, so every edge test is strict.
    const std::vector<Point> points{
        {box.x + 0.5, box.y + 0.5, true}, {right - 0.5, bottom - 0.5, true}, {box.x, box.y + 10, false},
        {right, box.y + 10, false},       {box.x + 10, box.y, false},        {box.x + 10, bottom, false},
    };
    for (const Point& p : points) {
      Mouse(MouseAction::Move, p.x, p.y);
      for (const Enemy* enemy : kEnemies) {
        // Only the box's own enemy may be hovered, and only for an inside point.
        const double expected = (enemy == box.enemy && p.inside) ? 1 : 0;
        EXPECT_EQ(state.*enemy->hovered, expected)
            << enemy->name << " with the pointer at (" << p.x << ", " << p.y << ") near the " << box.enemy->name;
      }
    }
  }
}

struct WaveCase {
  double wave;
  std::vector<const Enemy*> hurt;
};

TEST(DamageWaves, OneCursorHurtsEveryHoveredEnemyOfTheWave) {
  const std::vector<WaveCase> cases{
      {1, {&kBruiser, &kThug}},
      {3, {&kCrawler, &kBruiser}},
      {4, {&kBrute, &kCrawler}},
      {5, {&kBrute, &kCrawler, &kBruiser, &kThug}},
  };
  for (const WaveCase& c : cases) {
    Battle b;
    b.StopFrameTick();
    // The fixture's reason: with enemies this close to the player, the input tick's contact test
    // could end the battle before the damage tick runs.
    b.StopInputTick();
    b.state.Wave = c.wave;
    for (const Enemy* enemy : kEnemies) {  // all four under one cursor
      b.state.*enemy->x = 300;
      b.state.*enemy->y = 273;
    }
    // The move comes first because the hover flags are set only by a mouse move, as
    // TheHoverFlagsWaitForTheNextMouseMove shows.
    b.Mouse(MouseAction::Move, 340, 330);
    b.Mouse(MouseAction::Down, 340, 330, 1);
    const double before[] = {b.state.BruteHp, b.state.CrawlerHp, b.state.BruiserHp, b.state.ThugHp};
    NextDamageTick(b);
    for (int i = 0; i < 4; ++i) {
      const Enemy* enemy = kEnemies[i];
      const bool hurt = std::find(c.hurt.begin(), c.hurt.end(), enemy) != c.hurt.end();
      // One damage tick takes 10 off each hovered enemy of the wave and leaves the rest alone; in
      // wave 1, for example, only the Bruiser and the Thug lose health.
      EXPECT_EQ(b.state.*enemy->hp, before[i] - (hurt ? 10 : 0)) << enemy->name << " in wave " << c.wave;
    }
  }
}

struct NoDamageCase {
  const char* what;
  bool button;
  double gun_ready;
  double thug_state;
};

TEST(DamageWaves, NoDamageWithoutTheButtonALoadedClipOrAWalkingEnemy) {
  const std::vector<NoDamageCase> cases{
      {"button up", false, 1, 1},
      {"clip refilling", true, 0, 1},
      {"Thug dying", true, 1, 2},
  };
  for (const NoDamageCase& c : cases) {
    Battle b;
    b.StopFrameTick();
    b.state.ThugX = 600;
    b.state.GunReady = c.gun_ready;
    b.state.ThugState = c.thug_state;
    b.Mouse(MouseAction::Move, 640, 330);
    if (c.button) b.Mouse(MouseAction::Down, 640, 330, 1);
    // This asserts the hover, so an unchanged health comes from the case's condition and not from
    // a missed box.
    ASSERT_EQ(b.state.ThugHovered, 1);
    NextDamageTick(b);
    NextDamageTick(b);
    // The Thug still has its starting health after two damage ticks.
    EXPECT_EQ(b.state.ThugHp, 150) << c.what;
  }
}

struct DeathCase {
  const Enemy* enemy;
  double dying_y;
  double hp_after_death;
};

// Health 0 is alive; the hit below 0 is dealt in one damage tick and the
// death comes in the next.
TEST(DamageDeaths, DeathComesOneDamageTickAfterTheHealthGoesBelowZero) {
  const std::vector<DeathCase> cases{
      {&kBrute, 257, 300}, {&kCrawler, 332, 130}, {&kBruiser, 360, 200}, {&kThug, 360, 150}};
  for (const DeathCase& c : cases) {
    Battle b;
    b.StopFrameTick();
    b.StopInputTick();
    b.state.Wave = 5;
    b.state.*c.enemy->x = 600;
    b.state.*c.enemy->y = 273;
    // With health 10 the first tick brings it to 0, which still counts as alive; frame 3 makes the
    // reset of the frame to 1 at death visible.
    b.state.*c.enemy->hp = 10;
    b.state.*c.enemy->frame = 3;
    b.Mouse(MouseAction::Move, 640, 330);
    b.Mouse(MouseAction::Down, 640, 330, 1);
    NextDamageTick(b);
    EXPECT_EQ(b.state.*c.enemy->hp, 0) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->state, 1) << c.enemy->name;
    NextDamageTick(b);
    EXPECT_EQ(b.state.*c.enemy->hp, -10) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->state, 1) << c.enemy->name;
    // Third tick: the enemy dies. Its state becomes 2, its frame 1, and its Y the dying height.
    // Its health is reset to the row's value and its X is unchanged.
    NextDamageTick(b);
    EXPECT_EQ(b.state.*c.enemy->state, 2) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->frame, 1) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->y, c.dying_y) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->hp, c.hp_after_death) << c.enemy->name;
    EXPECT_EQ(b.state.*c.enemy->x, 600) << c.enemy->name;
  }
}

TEST_F(Damage, TheHoverFlagsWaitForTheNextMouseMove) {
  StopFrameTick();
  state.Wave = 5;
  state.ThugX = 700;
  Mouse(MouseAction::Move, 740, 330);
  Mouse(MouseAction::Down, 740, 330, 1);
  // The Thug leaves the cursor and the Brute comes under it.
  state.ThugX = 900;
  state.BruteX = 700;
  NextDamageTick(*this);
  // The stale flag still hurts the Thug, 150 to 140, while the Brute under the cursor keeps 350.
  EXPECT_EQ(state.ThugHp, 140);
  EXPECT_EQ(state.BruteHp, 350);
  Mouse(MouseAction::Move, 741, 330);
  NextDamageTick(*this);
  EXPECT_EQ(state.ThugHp, 140);
  // After the move the flags are current: the Brute takes the hit and the Thug is spared.
  EXPECT_EQ(state.BruteHp, 340);
  EXPECT_FALSE(game.Form10.Visible());
}

struct BlastCase {
  double offset;  // the enemy's X minus BlastX
  bool killed;
};

// The blast kills Brutes in wave 1, when they do not even walk, dying ones
// again, and keeps their health.
TEST(DamageBlast, TheBandIsStrictAndKillsWhateverStandsInIt) {
  // Offsets 0 and 120 survive and everything strictly between dies, so the band is BlastX < x <
  // BlastX + 120.
  const std::vector<BlastCase> cases{{0, false}, {0.5, true}, {60, true}, {119.5, true}, {120, false}};
  for (const BlastCase& c : cases) {
    for (double brute_state : {1.0, 2.0}) {
      Battle b;
      b.StopFrameTick();
      b.StopInputTick();
      b.state.BlastActive = 1;
      b.state.BlastX = 300;
      b.state.BruteX = 300 + c.offset;
      b.state.BruteState = brute_state;
      b.state.BruteFrame = 4;
      b.state.BruteHp = 77;
      NextDamageTick(b);
      EXPECT_EQ(b.state.BruteState, c.killed ? 2 : brute_state) << "offset " << c.offset;
      EXPECT_EQ(b.state.BruteFrame, c.killed ? 1 : 4) << "offset " << c.offset;
      // A kill drops the Brute to Y 257; a spared Brute keeps 233.
      EXPECT_EQ(b.state.BruteY, c.killed ? 257 : 233) << "offset " << c.offset;
      EXPECT_EQ(b.state.BruteHp, 77) << "offset " << c.offset;
    }
  }
}

TEST_F(Damage, TheMoneyCaptionFollowsTheMoneyEveryDamageTick) {
  // The caption stays empty until the first damage tick at 100 ms, then shows Money as a whole
  // number.
  EXPECT_EQ(form().Label1.Caption(), "");
  AdvanceToMs(99);
  EXPECT_EQ(form().Label1.Caption(), "");
  AdvanceToMs(100);
  EXPECT_EQ(form().Label1.Caption(), "0");
  for (double money : {20.0, 170.0, 40.0, 1234.0}) {
    state.Money = money;
    NextDamageTick(*this);
    EXPECT_EQ(form().Label1.Caption(), std::to_string(static_cast<int>(money)));
  }
}

struct ContactCase {
  const Enemy* enemy;
  double at_line;      // with the player at 420
  double short_of_it;  // half a pixel before the line
};

TEST(DamageContact, EachEnemyReachesThePlayerAtItsLine) {
  const std::vector<ContactCase> cases{
      {&kThug, 480, 480.5}, {&kBrute, 462, 462.5}, {&kCrawler, 339, 338.5}, {&kBruiser, 360, 359.5}};
  for (const ContactCase& c : cases) {
    struct Step {
      double x;
      double enemy_state;
      bool lost;
    };
    // Three steps: walking half a pixel short of the line does not lose; dying on the line does
    // not lose; walking on the line loses.
    for (const Step& step : {Step{c.short_of_it, 1, false}, Step{c.at_line, 2, false}, Step{c.at_line, 1, true}}) {
      Battle b;
      b.StopFrameTick();
      b.state.*c.enemy->x = step.x;
      b.state.*c.enemy->state = step.enemy_state;
      b.InputTicks(1);
      EXPECT_EQ(b.game.Form10.Visible(), step.lost) << c.enemy->name << " at " << step.x;
      if (!step.lost) continue;
      EXPECT_EQ(b.Media(), std::vector<std::string>{"close music.mp3"});
      EXPECT_EQ(b.state.EndingKind, 1);
      // The battle screen may be unloaded by the end screen; if it is still there, its frame,
      // input and clock timers must be off.
      if (Form5* battle = b.game.Form5.Get()) {
        EXPECT_FALSE(battle->Timer1.Enabled());
        EXPECT_FALSE(battle->Timer2.Enabled());
        EXPECT_FALSE(battle->Timer7.Enabled());
      }
    }
  }
}

struct WalkInCase {
  int key;
  const char* waiting;
  int losing_tick;
  double player_x;
};

// Enemies of waves that are not on wait off-screen, walking: the player who
// walks far enough reaches them. The loss comes in the tick after the step
// across the line.
TEST(DamageContact, WalkingIntoAWaitingEnemyLoses) {
  const std::vector<WalkInCase> cases{
      {'A', "Crawler at -900", 429, -821.2},
      {'D', "Brute at 1500", 359, 1458.2},
  };
  for (const WalkInCase& c : cases) {
    Battle b;
    b.StopFrameTick();
    b.Key(c.key, true);
    // Every tick up to the one before the losing tick leaves the end screen hidden.
    b.InputTicks(c.losing_tick - 1);
    EXPECT_FALSE(b.game.Form10.Visible()) << c.waiting;
    b.InputTicks(1);
    EXPECT_TRUE(b.game.Form10.Visible()) << c.waiting;
    // The losing tick itself does not walk. For A: 420 − 2.9 × 428 = −821.2. For D: 420 + 2.9 ×
    // 358 = 1458.2.
    EXPECT_NEAR(b.state.PlayerX, c.player_x, 1e-6) << c.waiting;
  }
}

}  // namespace
