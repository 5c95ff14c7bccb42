// Game: the program's screens, its battle state and the services they share.
//
// One Game exists per run. It owns the GameState record and a slot for every
// screen, created on first show (see platform/FormSlot.h), and builds every
// screen: the screens around the battle get the set of all slots and services
// (screens/GameScreens.h), the battle only what it uses of them
// (battle/BattleServices.h). The sprite sheets Form6, Form7, Form8 and Form11
// are not screens: their pictures come from assets/Pictures.h. It gives the
// player the pause key (kPauseKey), in play as in the simulator and the tests.
#pragma once

#include "battle/Blit.h"
#include "battle/GameState.h"
#include "media/Media.h"
#include "platform/FormSlot.h"
#include "platform/WindowSystem.h"
#include "screens/GameScreens.h"

class Game {
 public:
  Game(WindowSystem& windows, media::MediaSystem& media);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The key that pauses the game and lets it go on.
  static constexpr int kPauseKey = 'P';

  // Starts the program as the executable does: the intro.
  void Start();

  WindowSystem& windows;
  media::MediaSystem& media;
  GameState state;
  // Told of every sprite pair drawn on the battle canvas; empty in the game,
  // set by the simulator for its trace (see battle/Blit.h).
  render::BlitObserver blit_observer;

  FormSlot<::Form1> Form1;    // intro
  FormSlot<::Form2> Form2;    // main menu
  FormSlot<::Form3> Form3;    // loading screen
  FormSlot<::Form5> Form5;    // battle
  FormSlot<::Form9> Form9;    // shop
  FormSlot<::Form10> Form10;  // end screen

 private:
  const GameScreens screens_;
};
