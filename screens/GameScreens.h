// GameScreens: the program's screens as each screen reaches the others, with
// the services and the battle state they share: `game.Form10.Show()`,
// `game.media.mciExecute("play beep.wav")`, `game.windows.End()`.
//
// The program (game/Game.h) owns the slots, the state and the services and
// hands every screen this set of references; a slot creates its screen on
// first show (see platform/FormSlot.h).
#pragma once

#include "battle/GameState.h"
#include "media/Media.h"
#include "platform/FormSlot.h"
#include "platform/WindowSystem.h"

class Form1;
class Form2;
class Form3;
class Form5;
class Form9;
class Form10;

struct GameScreens {
  WindowSystem& windows;
  media::MediaSystem& media;
  GameState& state;

  FormSlot<::Form1>& Form1;    // intro
  FormSlot<::Form2>& Form2;    // main menu
  FormSlot<::Form3>& Form3;    // loading screen
  FormSlot<::Form5>& Form5;    // battle
  FormSlot<::Form9>& Form9;    // shop
  FormSlot<::Form10>& Form10;  // end screen
};
