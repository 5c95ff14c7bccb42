// The bomb and the blast fire, drawn by the frame tick after the enemies.
//
// The bomb pair is drawn at (BombX, BombY) in every tick, planted or not (an
// unplanted bomb lies at -1000, off the canvas). While BlastActive is 1 the
// fire shows one of its six pictures per tick at (BlastX, BlastY), counted by
// BlastFrame; the tick that shows the sixth also ends the blast and lets the
// player plant again (BombState 1).
#pragma once

class Form5;

namespace render {

void DrawBombAndFire(Form5& form);

}  // namespace render
