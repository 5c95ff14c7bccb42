// Options: what the player can set when starting the game.
//
//   --scale N    every window N times larger (1 to 4), pixel for pixel
//   --volume N   the level of everything the game plays, 0 to 100 (100)
//   --mute       start with the sound off (M turns it on and off in play)
//   --record FILE   write this run's replay to FILE instead of the replay folder
//   --no-record     record no replay
//   --replay FILE   watch the replay FILE in the game's windows instead of playing
//
// BRENNOK_SCALE=N in the environment sets the scale as well; the command line
// wins. Without either the scale is chosen from the desktop's size. None of
// these touches a rule of the game.
#pragma once

#include <optional>
#include <span>
#include <string>

struct Options {
  std::optional<int> scale;  // none: choose from the desktop
  int volume = 100;
  bool mute = false;
  // Where the replay goes: the replay folder (neither set), a chosen file, or
  // nowhere.
  std::string record_file;
  bool no_record = false;
  std::string replay_file;  // not empty: watch this replay
  std::string error;  // not empty when the command line could not be read
};

// Reads the arguments after the program's name, and BRENNOK_SCALE's value
// (nullptr when it is not set).
Options ReadOptions(std::span<const char* const> arguments, const char* scale_variable);

// The largest scale (at most 4) at which the battle window, the largest of the
// game's windows at its place, fits on a desktop of this size; 1 when none does.
int ChooseScale(int desktop_width, int desktop_height);

// How the options are written, for the error message.
extern const char* const kOptionsUsage;
