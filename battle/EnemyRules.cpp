// The enemy rule list, written once for every enemy; see EnemyRules.h.
#include "battle/EnemyRules.h"

#include <algorithm>

#include "battle/Form5.h"

namespace render {
namespace {

constexpr double kWalking = 1;
constexpr double kDying = 2;

}  // namespace

void StepEnemy(Form5& form, const Enemy& enemy) {
  GameState& s = form.state;
  // Every rule asks for one of the enemy's waves; no rule changes Wave, so
  // asking once stands for asking in each rule.
  if (std::find(enemy.waves.begin(), enemy.waves.end(), s.Wave) == enemy.waves.end()) return;

  double& x = s.*enemy.x;
  double& y = s.*enemy.y;
  double& state = s.*enemy.state;
  double& frame = s.*enemy.frame;
  const int walking_frames = static_cast<int>(enemy.walking.size());

  // 1. Respawn.
  if (state == kDying && frame == enemy.dying_ticks + 1) {
    frame = 1;
    s.Money = s.Money + enemy.money;
    state = kWalking;
    x = enemy.respawn_x;
    s.*enemy.hp = enemy.respawn_hp;
    y = enemy.respawn_y;
  }

  // 2. Dying, from the last dying frame down to the first.
  for (int f = enemy.dying_ticks; f >= 1; --f) {
    if (state == kDying && frame == f) {
      DrawPair(form, enemy.dying, x, y);
      frame = f + 1;
      x = x + enemy.dying_slide;
    }
  }

  // 3. Wrap.
  if (state == kWalking && frame == walking_frames + 1) frame = 1;

  // 4. Walking, from the last walking frame down to the first.
  for (int f = walking_frames; f >= 1; --f) {
    if (state == kWalking && frame == f) {
      x = x + (enemy.step_field ? s.*enemy.step_field : enemy.step);
      DrawPair(form, enemy.walking[static_cast<std::size_t>(f - 1)], x, y);
      frame = f + 1;
    }
  }
}

}  // namespace render
