// The battle screen loaded on the headless backend with recorded media: what
// the benchmarks of its ticks run against.
#pragma once

#include "battle/Form5.h"
#include "app/Game.h"
#include "media/RecordingMedia.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"

struct LoadedBattle {
  LoadedBattle() { game.Form5.Show(); }

  Form5& form() { return *game.Form5.Get(); }
  GameState& state() { return game.state; }

  HeadlessBackend backend;
  WindowSystem windows{backend};
  media::RecordingMedia media{"."};
  Game game{windows, media};
};
