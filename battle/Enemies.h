// The four enemies of the battle, one record each: every constant the battle
// uses about an enemy, in one table.
//
// The records are in the order every step treats the enemies: the hover
// tests, the damage tick, the contact test and the frame tick all go Brute,
// Crawler, Bruiser, Thug. A fifth enemy is one more record, with its fields
// in GameState and its pictures.
#pragma once

#include <array>
#include <span>

#include "battle/Blit.h"
#include "battle/GameState.h"

namespace rules {

// The side an enemy comes from; its contact line faces the player from there.
enum class Side { Left, Right };

struct Enemy {
  // Its fields in GameState.
  double GameState::*x;
  double GameState::*y;
  double GameState::*health;
  double GameState::*state;  // 1 walking, 2 dying
  double GameState::*frame;
  double GameState::*hovered;

  // The values of Wave in which it walks, is drawn and takes shot damage.
  std::span<const double> waves;

  // Where the battle's start-up puts it, walking with frame 1.
  double start_x;
  double start_y;
  double start_health;

  // The pointer aims at it strictly inside (X, Y) .. (X + width, Y + height).
  double hover_width;
  double hover_height;

  // Walking: one picture per frame (N of them), and the step added to X
  // before each is drawn; when step_field is set, the step is read from that
  // field on every tick instead.
  std::span<const render::SpritePair> walking;
  double step;
  double GameState::*step_field;

  // A kill puts it at Y dying_y; it then shows its dying picture for
  // dying_ticks frame ticks, X moving by dying_slide after each.
  double dying_y;
  render::SpritePair dying;
  int dying_ticks;
  double dying_slide;

  // The health a death by shots puts back at once (a blast kill leaves the
  // health as it is).
  double health_after_shot_death;

  // Once it has died: the money paid for the kill, and the fresh enemy's
  // place and health.
  double kill_money;
  double respawn_x;
  double respawn_y;
  double respawn_health;

  // Contact: coming from the right it reaches the player when
  // X <= PlayerX + reach, from the left when X + reach >= PlayerX.
  Side comes_from;
  double reach;

  bool WalksIn(double wave) const;
};

extern const std::array<Enemy, 4> kEnemies;

}  // namespace rules
