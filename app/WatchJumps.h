// WatchJumps: a replay watched in real windows (brennok --replay FILE), with
// the viewer's jumps.
//
// The game's clock never goes back, so every jump (SdlReplay.h: Left, Right,
// Home, 1 to 9) builds the game again: the windows, the media and the game
// of the run before go, the backend starts a new clock, and the replay runs
// from its start at full speed, painting nothing, with the media held
// (media/HeldMedia.h), up to the instant jumped to. There the sounds and
// videos open at that instant start at their offsets, a game that was
// paused is paused again, and the replay goes on at its pace: what shows and
// sounds is what an uninterrupted watch shows and sounds at that instant.
// The speed carries over.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

class Game;
class SdlWatchBackend;

struct WatchOptions {
  std::string file;
  std::string program_folder;  // where the media look for bare sound names
  int volume = 100;
  bool muted = false;
  // Told when a jump has arrived: the game stands at game instant `micros`,
  // before its media start.
  std::function<void(Game& game, std::int64_t micros)> arrived;
};

// Watches the replay of `options.file` on `viewer`; returns WatchReplay's
// exit status for the last run (replay/Watch.h). Its messages go to
// `errors`, a line that an earlier run wrote (the replay's warnings) only
// once.
int WatchWithJumps(SdlWatchBackend& viewer, const WatchOptions& options, std::ostream& errors);
