// The enemy rule list, written once for every enemy; see EnemyRules.h.
#include "battle/EnemyRules.h"

namespace rules {
namespace {

constexpr double kWalking = 1;
constexpr double kDying = 2;

}  // namespace

std::optional<EnemyPose> StepEnemy(GameState& s, const Enemy& enemy) {
  // Every rule asks for one of the enemy's waves; no rule changes Wave, so
  // asking once stands for asking in each rule.
  if (!enemy.WalksIn(s.Wave)) return std::nullopt;

  double& x = s.*enemy.x;
  double& y = s.*enemy.y;
  double& state = s.*enemy.state;
  double& frame = s.*enemy.frame;
  const int walking_frames = static_cast<int>(enemy.walking.size());
  std::optional<EnemyPose> pose;

  // 1. Respawn.
  if (state == kDying && frame == enemy.dying_ticks + 1) {
    frame = 1;
    s.Money = s.Money + enemy.kill_money;
    state = kWalking;
    x = enemy.respawn_x;
    s.*enemy.health = enemy.respawn_health;
    y = enemy.respawn_y;
  }

  // 2. Dying, from the last dying frame down to the first.
  for (int f = enemy.dying_ticks; f >= 1; --f) {
    if (state == kDying && frame == f) {
      pose = EnemyPose{&enemy.dying, x, y};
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
      pose = EnemyPose{&enemy.walking[static_cast<std::size_t>(f - 1)], x, y};
      frame = f + 1;
    }
  }
  return pose;
}

}  // namespace rules
