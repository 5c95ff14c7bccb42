// Shooting: the gunshot trigger with its cooldown, the clip and its reload.
//
// Holding any mouse button on the battle fires. The gunshot sound is paced by
// the trigger and Timer9 (550 ms); the ammunition is the width of the clip bar
// Picture1, drained by every input tick that fires and refilled by Timer3
// (50 ms, 5 pixels a tick) once it has run empty. Damage is the damage tick's.
#pragma once

class Form5;

namespace rules {

// Input tick, step 2: with the button held, a ready trigger and a loaded clip,
// sound a gunshot and start the cooldown.
void GunshotTrigger(Form5& form);

// Input tick, step 4: a clip bar narrower than 2.5 pixels is empty; start the
// reload (enabling the running reload timer leaves its count alone).
void EmptyClipCheck(Form5& form);

// Input tick, step 9: firing without keys, the player stands and the clip bar
// loses ClipBarStep pixels.
void ClipDrain(Form5& form);

}  // namespace rules
