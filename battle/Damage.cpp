// Damage, kills and contact: the hover tests, the damage tick (Timer6) and
// the contact test, with the four enemies' constants in one table.
#include "battle/Damage.h"

#include <array>
#include <initializer_list>

#include "battle/Form5.h"
#include "app/Game.h"
#include "battle/Captions.h"
#include "battle/InputTick.h"

namespace rules {

namespace {

// The side an enemy comes from; its contact line faces the player from there.
enum class Side { Left, Right };

// The waves in which an enemy takes shot damage.
class WaveSet {
 public:
  constexpr WaveSet(std::initializer_list<int> waves) {
    for (int wave : waves) bits_ |= 1u << wave;
  }
  bool Has(double wave) const {
    for (int n = 1; n <= 5; ++n)
      if (wave == n) return (bits_ & (1u << n)) != 0;
    return false;
  }

 private:
  unsigned bits_ = 0;
};

struct EnemyRules {
  double GameState::*x;
  double GameState::*y;
  double GameState::*hp;
  double GameState::*state;
  double GameState::*frame;
  double GameState::*hovered;
  double hover_width;
  double hover_height;
  WaveSet damage_waves;
  double dying_y;        // Y while it lies dying, set by a kill
  double hp_after_death;  // health put back by a health death
  Side comes_from;
  // Contact: from the right when X <= PlayerX + reach, from the left when
  // X + reach >= PlayerX.
  double reach;
};

// In the order the hover tests and the damage tick treat them.
const std::array<EnemyRules, 4> kEnemies{{
    {&GameState::BruteX, &GameState::BruteY, &GameState::BruteHp, &GameState::BruteState, &GameState::BruteFrame,
     &GameState::BruteHovered, 140, 140, {4, 5}, 257, 300, Side::Right, 42},
    {&GameState::CrawlerX, &GameState::CrawlerY, &GameState::CrawlerHp, &GameState::CrawlerState,
     &GameState::CrawlerFrame, &GameState::CrawlerHovered, 100, 90, {3, 4, 5}, 332, 130, Side::Left, 81},
    {&GameState::BruiserX, &GameState::BruiserY, &GameState::BruiserHp, &GameState::BruiserState,
     &GameState::BruiserFrame, &GameState::BruiserHovered, 80, 120, {1, 3, 5}, 360, 200, Side::Left, 60},
    {&GameState::ThugX, &GameState::ThugY, &GameState::ThugHp, &GameState::ThugState, &GameState::ThugFrame,
     &GameState::ThugHovered, 80, 120, {1, 5}, 360, 150, Side::Right, 60},
}};

constexpr double kBlastWidth = 120;  // the blast kills strictly inside BlastX .. BlastX + 120

// The frame tick shows the dying pictures from its next tick on, then
// respawns the enemy and pays for it.
void Kill(GameState& s, const EnemyRules& enemy) {
  s.*enemy.frame = 1;
  s.*enemy.state = 2;
  s.*enemy.y = enemy.dying_y;
}

// A burning blast kills whatever stands in its band, dying or not, in its
// wave or not, and leaves the health alone.
void BlastKill(GameState& s, const EnemyRules& enemy) {
  const double x = s.*enemy.x;
  if (s.BlastActive == 1 && x > s.BlastX && x < s.BlastX + kBlastWidth) Kill(s, enemy);
}

// Health 0 is alive; below 0 the enemy dies one damage tick after the hit.
void HealthDeath(GameState& s, const EnemyRules& enemy) {
  if (s.*enemy.hp < 0) {
    Kill(s, enemy);
    s.*enemy.hp = enemy.hp_after_death;
  }
}

void ShotDamage(GameState& s, const EnemyRules& enemy) {
  if (s.*enemy.state == 1 && enemy.damage_waves.Has(s.Wave) && s.MouseHeld == 1 && s.GunReady == 1 &&
      s.*enemy.hovered == 1)
    s.*enemy.hp = s.*enemy.hp - s.WeaponDamage;
}

bool Reached(const GameState& s, const EnemyRules& enemy) {
  const double x = s.*enemy.x;
  const bool across = enemy.comes_from == Side::Right ? x <= s.PlayerX + enemy.reach : x + enemy.reach >= s.PlayerX;
  return across && s.*enemy.state == 1;
}

}  // namespace

void HoverTests(Form5& form, double x, double y) {
  GameState& s = form.state;
  for (const EnemyRules& enemy : kEnemies) {
    const double left = s.*enemy.x;
    const double top = s.*enemy.y;
    const bool inside = x > left && x < left + enemy.hover_width && y > top && y < top + enemy.hover_height;
    s.*enemy.hovered = inside ? 1 : 0;
  }
}

bool ContactLoss(Form5& form) {
  const GameState& s = form.state;
  bool reached = false;
  for (const EnemyRules& enemy : kEnemies) reached = reached || Reached(s, enemy);
  if (!reached) return false;

  // EndingKind still reads 1: the end screen plays the loss video.
  form.game.Form10.Show();
  form.Timer7.SetEnabled(false);
  form.Timer1.SetEnabled(false);
  form.Timer2.SetEnabled(false);
  form.game.media.mciExecute("close music.mp3");
  return true;
}

}  // namespace rules

// Hover tests first, the player's facing last.
void Form5::Form_MouseMove(const MouseEvent& event) {
  rules::HoverTests(*this, event.x, event.y);
  rules::FaceMouse(state, event.x);
}

// The damage tick: per enemy the blast kill, the health death and the shot
// damage, in the order Brute, Crawler, Bruiser, Thug; then the money caption.
void Form5::Timer6_Timer() {
  for (const rules::EnemyRules& enemy : rules::kEnemies) {
    rules::BlastKill(state, enemy);
    rules::HealthDeath(state, enemy);
    rules::ShotDamage(state, enemy);
  }
  // Money is whole in value, also after a purchase; the caption shows no fraction.
  Label1.SetCaption(rules::WholeNumber(state.Money));
}
