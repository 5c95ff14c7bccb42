// The enemy rule list: how every enemy walks, dies, comes back and is paid for.
//
// StepEnemy runs the one rule list on an enemy of the table (Enemies.h), once
// per frame tick. The rules, tested in this order against the values as they
// stand when each is reached:
//   1. Respawn: dying with frame D+1. Credit the kill money, put position and
//      health back, walking with frame 1.
//   2. Dying, one rule per frame from D down to 1: the dying picture shows at
//      (X, Y), frame + 1, then X plus the dying slide.
//   3. Wrap: walking with frame N+1. Frame 1.
//   4. Walking, one rule per frame from N down to 1: X plus the walking step,
//      that frame's walking picture shows at the new (X, Y), frame + 1.
// Testing the frames from the highest down means no rule sees a frame written
// earlier in the same tick, except that respawn and wrap hand frame 1 on to
// the frame-1 walking rule: an enemy in its waves shows exactly one picture
// per tick, which StepEnemy returns for the frame tick to draw. Outside its
// waves no rule applies: it is neither moved nor shown.
#pragma once

#include <optional>

#include "battle/Enemies.h"

namespace rules {

// The picture an enemy shows this tick and where.
struct EnemyPose {
  const render::SpritePair* picture;
  double x;
  double y;
};

std::optional<EnemyPose> StepEnemy(GameState& state, const Enemy& enemy);

}  // namespace rules
