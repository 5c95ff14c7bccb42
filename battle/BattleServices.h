// What the battle screen uses of the program around it: the window system and
// the media, the battle state, the blit observer, and the two screens the
// battle opens (the shop on E, the end screen when the battle is won or
// lost). The program (game/Game.h) owns all of it and outlives the battle.
#pragma once

#include "battle/Blit.h"
#include "battle/GameState.h"
#include "media/Media.h"
#include "platform/FormSlot.h"
#include "platform/WindowSystem.h"

struct BattleServices {
  WindowSystem& windows;
  media::MediaSystem& media;
  GameState& state;
  // Told of every sprite pair drawn on the battle canvas; empty in the game,
  // set by the simulator for its trace (see Blit.h).
  const render::BlitObserver& blit_observer;
  FormSlotBase& shop;
  FormSlotBase& end_screen;
};
