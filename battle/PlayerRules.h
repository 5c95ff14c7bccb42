// The player's branches: which picture he shows in a frame tick, drawn last,
// over everything else, always at (PlayerX, PlayerY).
//
// A chain of branches, the first that holds shows its picture and the rest are
// skipped, so at most one picture a tick:
//    1- 2  standing (no walking flag) with no button held, or held while the
//          pistol reloads: the standing picture of the facing side
//    3- 6  walking left: the four left walking pictures by WalkLeftFrame
//    7-10  walking right: the four right walking pictures by WalkRightFrame
//   11-13  button held, pistol loaded, facing left: aiming, firing, raised
//   14-16  the same facing right
// The walking flag, not the facing, picks the walking side, and walking comes
// before the pistol. Each counter moves on after its picture is chosen and
// keeps its value when a cycle breaks off. The branches that show the first
// picture of a cycle (3, 7, 11, 14) first set PlayerActed, which tells the
// input tick to stop drawing the standing player itself.
#pragma once

#include "battle/Blit.h"
#include "battle/GameState.h"

namespace rules {

// Runs the branches; returns the picture the player shows this tick, or null
// when none holds.
const render::SpritePair* StepPlayer(GameState& state);

// The player standing, facing left: what the input tick shows until the frame
// tick has first drawn him (PlayerActed).
const render::SpritePair& StandingLeftPicture();

}  // namespace rules
