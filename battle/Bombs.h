// Bombs: planting at the player's feet, the fuse (Timer4) and the fire.
//
// One bomb lies at a time. It explodes when Timer4 fires (2000 ms, 400 ms once
// bombs have been bought); the blast then burns where the bomb lay until the
// frame tick ends the fire, and the damage tick kills in its band.
#pragma once

#include "battle/Blit.h"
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

// The bomb, which the frame tick draws after the enemies at (BombX, BombY) in
// every tick, planted or not (an unplanted bomb lies at -1000, off the canvas).
const render::SpritePair& BombPicture();

// Frame tick, after the bomb: while BlastActive is 1 the fire shows one of its
// six pictures per tick at (BlastX, BlastY), counted by BlastFrame; the tick
// that shows the sixth also ends the blast and lets the player plant again
// (BombState 1). Returns the fire picture of this tick, or null for none.
const render::SpritePair* StepBlast(GameState& state);

}  // namespace rules
