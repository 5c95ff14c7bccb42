// HeadlessGame: the whole game on the headless backend, with every media call
// written down instead of played: what the simulator, the tests and the
// benchmarks run. Time moves only when they move it (platform/HeadlessBackend.h).
//
// The parts are built in this order and torn down in the reverse: the
// backend, the window system on it, the media, the game. `Backend` is the
// headless backend, or one a test derives from it to see or bend what the
// game asks of it (it takes the program folder, as HeadlessBackend does).
#pragma once

#include <concepts>

#include "game/Game.h"
#include "media/RecordingMedia.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"

template <std::derived_from<HeadlessBackend> Backend = HeadlessBackend>
struct BasicHeadlessGame {
  // The program folder the game believes it runs from; media paths are
  // written down relative to it.
  static constexpr const char* kProgramFolder = "/opt/brennok";

  BasicHeadlessGame() = default;
  BasicHeadlessGame(const BasicHeadlessGame&) = delete;
  BasicHeadlessGame& operator=(const BasicHeadlessGame&) = delete;

  Backend backend{kProgramFolder};
  WindowSystem windows{backend};
  media::RecordingMedia media{kProgramFolder};
  Game game{windows, media};
};

using HeadlessGame = BasicHeadlessGame<>;
