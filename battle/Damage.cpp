// Damage, kills and contact: the damage tick (Timer6) and the contact test,
// for every enemy of the enemy table.
#include "battle/Damage.h"

#include <algorithm>

#include "battle/Enemies.h"
#include "battle/Form5.h"

namespace rules {

namespace {

constexpr double kBlastWidth = 120;  // the blast kills strictly inside BlastX .. BlastX + 120

// The frame tick shows the dying pictures from its next tick on, then
// respawns the enemy and pays for it.
void Kill(GameState& s, const Enemy& enemy) {
  s.*enemy.frame = 1;
  s.*enemy.state = 2;
  s.*enemy.y = enemy.dying_y;
}

// A burning blast kills whatever stands in its band, dying or not, in its
// wave or not, and leaves the health alone.
void BlastKill(GameState& s, const Enemy& enemy) {
  const double x = s.*enemy.x;
  if (s.BlastActive == 1 && x > s.BlastX && x < s.BlastX + kBlastWidth) Kill(s, enemy);
}

// Health 0 is alive; below 0 the enemy dies one damage tick after the hit.
void HealthDeath(GameState& s, const Enemy& enemy) {
  if (s.*enemy.health < 0) {
    Kill(s, enemy);
    s.*enemy.health = enemy.health_after_shot_death;
  }
}

void ShotDamage(GameState& s, const Enemy& enemy) {
  if (s.*enemy.state == 1 && enemy.WalksIn(s.Wave) && s.MouseHeld == 1 && s.GunReady == 1 &&
      s.*enemy.hovered == 1)
    s.*enemy.health = s.*enemy.health - s.WeaponDamage;
}

bool Reached(const GameState& s, const Enemy& enemy) {
  const double x = s.*enemy.x;
  const bool across = enemy.comes_from == Side::Right ? x <= s.PlayerX + enemy.reach : x + enemy.reach >= s.PlayerX;
  return across && s.*enemy.state == 1;
}

}  // namespace

bool EnemyReachedPlayer(const GameState& s) {
  return std::ranges::any_of(kEnemies, [&s](const Enemy& enemy) { return Reached(s, enemy); });
}

}  // namespace rules

// The damage tick: per enemy the blast kill, the health death and the shot
// damage, in the order of the enemy table; then the money caption.
void Form5::Timer6_Timer() {
  for (const rules::Enemy& enemy : rules::kEnemies) {
    rules::BlastKill(state, enemy);
    rules::HealthDeath(state, enemy);
    rules::ShotDamage(state, enemy);
  }
  ShowMoney();
}

// EndingKind still reads 1: the end screen plays the loss video.
void Form5::LoseBattle() {
  services.end_screen.Show();
  Timer7.SetEnabled(false);
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  services.media.mciExecute("close music.mp3");
}
