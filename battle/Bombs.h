// Bombs: planting at the player's feet and the fuse (Timer4).
//
// One bomb lies at a time. It explodes when Timer4 fires (2000 ms, 400 ms once
// bombs have been bought); the blast then burns where the bomb lay until the
// frame tick ends the fire, and the damage tick kills in its band.
#pragma once

#include "battle/GameState.h"
#include "battle/Keys.h"
#include "media/Media.h"
#include "platform/Timer.h"

namespace rules {

// Input tick, step 10: Q alone, no button held, a bomb in hand and none out:
// the bomb beeps and lies at the player's feet, and its fuse starts.
void PlantBomb(GameState& state, const Keyboard& keys, media::MediaSystem& media, Timer& fuse);

// The fuse has burnt down: the bomb leaves the supply (now, not at planting)
// and the blast starts where it lay; the bomb goes back out of view.
void Explode(GameState& state);

}  // namespace rules
