// The battle screen loaded on the headless backend with recorded media: what
// the benchmarks of its ticks run against.
#pragma once

#include "battle/Form5.h"
#include "game/HeadlessGame.h"

struct LoadedBattle : HeadlessGame {
  LoadedBattle() { game.Form5.Show(); }

  Form5& form() { return *game.Form5.Get(); }
  GameState& state() { return game.state; }
};
