// The player, drawn last in every frame tick, over everything else.
//
// A chain of branches, the first that holds is drawn and the rest skipped, so
// at most one pair is drawn per tick, always at (PlayerX, PlayerY):
//    1- 2  standing (no walking flag) with no button held, or held while the
//          pistol reloads: the standing picture of the facing side
//    3- 6  walking left: the four left walking pictures by WalkLeftFrame
//    7-10  walking right: the four right walking pictures by WalkRightFrame
//   11-13  button held, pistol loaded, facing left: aiming, firing, raised
//   14-16  the same facing right
// The walking flag, not the facing, picks the walking side, and walking comes
// before the pistol. Each counter moves on after its picture is drawn and keeps
// its value when a cycle breaks off. The branches that draw the first picture
// of a cycle (3, 7, 11, 14) first set PlayerActed, which tells the input tick
// to stop drawing the standing player itself.
#pragma once

class Form5;

namespace render {

void DrawPlayer(Form5& form);

// The input tick's first step: until the frame tick has first drawn the
// player (PlayerActed), it shows him standing, facing left, and puts the
// canvas on the screen at once.
void DrawStandingPlayerUntilActed(Form5& form);

}  // namespace render
