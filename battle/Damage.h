// Damage, kills and contact: who gets hurt, who dies, who reaches the player.
//
// The damage tick (Timer6, 100 ms) kills enemies caught in a burning blast or
// whose health has gone below zero, hurts the hovered ones while the player
// fires, and shows the money. The input tick's contact test loses the battle
// when a walking enemy has reached the player.
#pragma once

class Form5;

namespace rules {

// Input tick, step 3: a walking enemy across its contact line loses the battle:
// the end screen comes up, the battle clock, the frame tick and the input tick
// stop, and the battle music ends. Returns whether the battle was lost.
bool ContactLoss(Form5& form);

}  // namespace rules
