// The enemy rule list: how every enemy walks, dies and comes back.
//
// Each enemy is an Enemy record of plain data (its fields in GameState, the
// waves it fights in, its pictures, steps and respawn values); StepEnemy runs
// the one rule list on it, once per frame tick. The rules, tested in this
// order against the values as they stand when each is reached:
//   1. Respawn: dying with frame D+1. Credit the money, put position and
//      health back, walking with frame 1. Draws nothing.
//   2. Dying, one rule per frame from D down to 1: draw the dying pair at
//      (X, Y), frame + 1, then X plus the dying slide.
//   3. Wrap: walking with frame N+1. Frame 1. Draws nothing.
//   4. Walking, one rule per frame from N down to 1: X plus the walking step,
//      draw that frame's walking pair at the new (X, Y), frame + 1.
// Testing the frames from the highest down means no rule sees a frame written
// earlier in the same tick, except that respawn and wrap hand frame 1 on to
// the frame-1 walking rule: an enemy in its waves is drawn exactly once per
// tick. Outside its waves no rule applies: it is neither moved nor drawn.
#pragma once

#include <span>

#include "battle/GameState.h"
#include "battle/Blit.h"

class Form5;

namespace render {

struct Enemy {
  // Its fields in GameState.
  double GameState::*x;
  double GameState::*y;
  double GameState::*hp;
  double GameState::*state;  // 1 walking, 2 dying
  double GameState::*frame;

  // The values of Wave in which it acts.
  std::span<const double> waves;

  // Walking: one picture per frame (N of them), and the step added to X
  // before each is drawn; when step_field is set, the step is read from that
  // field on every tick instead.
  std::span<const SpritePair> walking;
  double step;
  double GameState::*step_field;

  // Dying: the picture shown for D ticks, and the slide added to X after each.
  SpritePair dying;
  int dying_ticks;
  double dying_slide;

  // Respawn: the money paid for the kill and the fresh enemy's place and health.
  double money;
  double respawn_x;
  double respawn_y;
  double respawn_hp;
};

// The enemy's step in the frame tick.
void StepEnemy(Form5& form, const Enemy& enemy);

}  // namespace render
