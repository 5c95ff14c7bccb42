// Options: what the player can set when starting the game.
//
//   --scale N       every window N times larger (1 to 4), pixel for pixel
//   --volume N      the level of everything the game plays, 0 to 100 (100)
//   --mute          start with the sound off (M turns it on and off in play)
//   --record FILE   write this run's replay to FILE instead of the replay folder
//   --no-record     record no replay
//   --replay FILE   watch the replay FILE in the game's windows instead of playing
//   --export FILE OUT  write the replay FILE as the video file OUT (app/Export.h)
//   --help          what HelpText() says, and nothing else
//   --version       the game's version, and nothing else
//
// A value follows its option as the next argument or after `=`
// (`--scale=2`). BRENNOK_SCALE=N in the environment sets the scale of one
// run; the command line wins. The scale, volume and mute given are kept for
// the next runs (app/Settings.h). None of these touches a rule of the game.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "app/Settings.h"

struct Options {
  // The kept settings this command line sets (each wins over the kept value).
  Settings chosen;
  // BRENNOK_SCALE: the scale of this run when the command line sets none.
  std::optional<int> environment_scale;
  // Where the replay goes: the replay folder (neither set), a chosen file, or
  // nowhere.
  std::string record_file;
  bool no_record = false;
  std::string replay_file;  // not empty: watch this replay
  std::string export_replay;  // not empty: write this replay as the video file export_video
  std::string export_video;
  bool help = false;     // show the help and end
  bool version = false;  // show the version and end
  std::string error;     // not empty when the command line could not be read
};

// Reads the arguments after the program's name, and BRENNOK_SCALE's value
// (nullptr when it is not set). --help and --version end the reading: what
// follows them is not looked at.
Options ReadOptions(std::span<const char* const> arguments, const char* scale_variable);

// The scale the player chose for this run: the command line's, else
// BRENNOK_SCALE's, else the kept one; none: the desktop decides.
std::optional<int> ChosenScale(const Options& options, const Settings& kept);

// The largest scale (at most 4) at which the battle window, the largest of the
// game's windows at its place, fits on a desktop of this size; 1 when none does.
int ChooseScale(int desktop_width, int desktop_height);

// How the options are written, for the error message.
extern const char* const kOptionsUsage;

// What brennok --help prints: the keys, the options, where the settings and
// the replays are kept, the exit statuses.
extern const char* const kHelpText;
