// Damage, kills and contact: who gets hurt, who dies, who reaches the player.
//
// The damage tick (Timer6, 100 ms) kills enemies caught in a burning blast or
// whose health has gone below zero, hurts the hovered ones while the player
// fires, and shows the money. The input tick's contact test loses the battle
// when a walking enemy has reached the player.
#pragma once

#include "battle/GameState.h"

namespace rules {

// Input tick, step 3: whether a walking enemy is across its contact line,
// which loses the battle (Form5::LoseBattle).
bool EnemyReachedPlayer(const GameState& state);

}  // namespace rules
