// Shooting: the gunshot trigger with its cooldown, the clip and its reload.
//
// Holding any mouse button on the battle fires. The gunshot sound is paced by
// the trigger and Timer9 (550 ms); the ammunition is the width of the clip bar
// Picture1, drained by every input tick that fires and refilled by Timer3
// (50 ms, 5 pixels a tick) once it has run empty. Damage is the damage tick's.
#pragma once

#include "battle/GameState.h"
#include "battle/Keys.h"
#include "media/Media.h"
#include "platform/Control.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace rules {

// Input tick, step 2: with the button held, a ready trigger and a loaded clip,
// sound a gunshot (the wave file in the program folder) and start the cooldown.
void GunshotTrigger(GameState& state, Timer& cooldown, media::MediaSystem& media, const WindowSystem& windows);

// Input tick, step 4: a clip bar narrower than 2.5 pixels is empty; start the
// reload (enabling the running reload timer leaves its count alone).
void EmptyClipCheck(GameState& state, const PictureBox& clip_bar, Timer& reload);

// Input tick, step 9: firing without keys, the player stands and the clip bar
// loses ClipBarStep pixels.
void ClipDrain(GameState& state, const Keyboard& keys, PictureBox& clip_bar);

}  // namespace rules
