// The pistols the shop sells into the battle, and their figures.
//
// A pistol replaces the one in hand: its damage per damage tick and how fast
// it drains the clip bar. The shop offers them in the order of the table, one
// row each, above the bombs (Form5::BuyBombs).
#pragma once

#include <array>

namespace rules {

struct Pistol {
  double weapon_damage;  // WeaponDamage: taken off a hovered enemy per damage tick
  double clip_bar_step;  // ClipBarStep: pixels of clip bar per input tick of firing
};

// The black pistol, the compact pistol and the silver pistol.
inline constexpr std::array<Pistol, 3> kPistols{{{40, 2}, {8, 0.3}, {31, 0.7}}};

}  // namespace rules
