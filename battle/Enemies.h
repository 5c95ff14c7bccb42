// The four enemies of the battle, as data on the enemy rule list.
//
//            waves    walking pictures  step            dying ticks  slide  pays  respawns at
//   Brute    4, 5     5 (Form8)         -8              5            -0.4   150   1400, 233, 300 health
//   Crawler  3, 4, 5  3 (Form7)         +17             3            +2.5   50    -560, 318, 130 health
//   Bruiser  1, 3, 5  4 (Form7)         +BruiserSpeed   4            +2     30    -300, 273, 160 health
//   Thug     1, 5     4 (Form7)         -6              4            -1     20    1200, 273, 130 health
// The Brute and the Thug come from the right and walk left; the Crawler and
// the Bruiser come from the left and walk right.
#pragma once

#include "battle/EnemyRules.h"

namespace render {

extern const Enemy Brute;
extern const Enemy Crawler;
extern const Enemy Bruiser;
extern const Enemy Thug;

}  // namespace render
