// The battle clock (Timer7, 1 s) and the wave announcements (Timer8).
//
// The battle is scripted on BattleClock: voice lines, hint banners, the wave
// announcements, four holds that keep the clock still until the current
// wave's enemies are out of view, and after the fifth wave the rescue
// countdown in Label3 that wins the battle when it runs out. Wave, which gates
// the enemies, takes the values 1, 3, 4 and 5: the second announced wave keeps
// Wave at 1.
#pragma once

class Form5;

namespace rules {

// Shows the black video box and has Timer8 start the announcement video of
// wave `wave` (1 to 5) when it next fires.
void AnnounceWave(Form5& form, int wave);

}  // namespace rules
