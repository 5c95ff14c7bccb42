/*
 * Reads the command line and BRENNOK_SCALE into an Options value, picks the run's scale from the
 * command line, the environment, the kept settings or the desktop size, and holds the usage and
 * help texts. ReadOptions walks the arguments left to right and returns at the first error, --help
 * or --version. Conflicts between options are checked only after every argument has been read.
 */
#include "app/Options.h"

#include <string_view>

namespace {

// The ceiling shared by --scale, BRENNOK_SCALE and ChooseScale.
constexpr int kMaxScale = 4;
// The battle window's right and bottom edges on the desktop at scale 1.
constexpr int kBattleRight = 171 + 1007;
constexpr int kBattleBottom = 115 + 487;

}  // namespace

const char* const kOptionsUsage =
    "usage: brennok [--scale 1-4] [--volume 0-100] [--mute] [--record FILE | --no-record]\n"
    "       brennok [--scale 1-4] [--volume 0-100] [--mute] --replay FILE\n"
    "       brennok [--scale 1-4] [--volume 0-100] [--mute] --export FILE OUT\n"
    "       brennok --help | --version";

const char* const kHelpText =
    "Usage: brennok [OPTION]...\n"
    "Brennok, a side-view survival shooter: hold off the infected in the sewer\n"
    "until the rescue helicopter comes. The game's texts are Russian.\n"
    "\n"
    "Keys:\n"
    "  A, D                walk left, right\n"
    "  mouse               aim; hold a button over an enemy to shoot it\n"
    "  Q                   drop a bomb\n"
    "  E                   open the shop\n"
    "  P                   pause; P again goes on\n"
    "  M                   sound off and on (kept for the next runs)\n"
    "\n"
    "Keys while watching a replay (a bar shows its time, length and speed):\n"
    "  Space               pause; Space again goes on\n"
    "  + (or =), -         faster, slower: 1/4x, 1/2x, 1x, 2x, 4x, 8x; the sound\n"
    "                      follows up to 2x, and is silent above\n"
    "  Left, Right         jump 5 s back, forward\n"
    "  Home                jump to the start\n"
    "  1 ... 9             jump to that tenth of the replay (5: its middle)\n"
    "\n"
    "Options (a value follows as the next argument or after '=': --scale=2):\n"
    "  --scale N           every window N times larger, 1 to 4; without it the\n"
    "                      kept scale, else the largest at which the battle fits\n"
    "                      the screen (BRENNOK_SCALE=N sets it for one run)\n"
    "  --volume N          the level of everything the game plays, 0 to 100\n"
    "                      (100 unless kept)\n"
    "  --mute              start with the sound off (M turns it on)\n"
    "  --record FILE       write this run's replay to FILE\n"
    "  --no-record         write no replay\n"
    "  --replay FILE       watch a replay in the game's windows instead of\n"
    "                      playing; nothing is recorded or kept\n"
    "  --export FILE OUT   write the replay FILE (or a brennok-sim script) as a\n"
    "                      video with its sound into OUT, without windows, at\n"
    "                      30 pictures a second; OUT's extension picks the kind:\n"
    "                      .webm (VP9 and Opus), .mp4 (H.264 and AAC) or .mkv\n"
    "                      (FFV1 and FLAC, lossless); --scale, --volume and\n"
    "                      --mute apply (1, 100 and on unless given), nothing\n"
    "                      is recorded or kept\n"
    "  --help              show this help and end\n"
    "  --version           show the version and end\n"
    "\n"
    "The scale, volume and mute given here, and M's mute, are kept for the next\n"
    "runs in $XDG_CONFIG_HOME/brennok/settings (~/.config/brennok/settings).\n"
    "Every run is recorded as a replay in $XDG_DATA_HOME/brennok/replays\n"
    "(~/.local/share/brennok/replays); the newest 20 are kept. A FILE named on\n"
    "the command line is taken from the current folder.\n"
    "\n"
    "Exit status:\n"
    "  0  the game ended, or a replay was watched to its end or closed\n"
    "  1  no display to open the windows on, a replay that cannot be read, or\n"
    "     a video that cannot be written\n"
    "  2  a wrong option, or a file given to --replay or --export that is not a\n"
    "     replay\n"
    "  3  the replay watched or exported differs from the recording\n"
    "  130, 143  an export stopped by Ctrl-C or a termination signal (no file\n"
    "     is left)\n";

Options ReadOptions(std::span<const char* const> arguments, const char* scale_variable) {
  Options options;
  // An empty BRENNOK_SCALE counts as unset; any other value outside 1 to 4 stops reading before a
  // single argument is looked at.
  if (scale_variable && *scale_variable) {
    options.environment_scale = WholeNumber(scale_variable, 1, kMaxScale);
    if (!options.environment_scale) {
      options.error = "BRENNOK_SCALE must be a whole number from 1 to 4, not \"" + std::string(scale_variable) + "\"";
      return options;
    }
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    std::optional<std::string_view> value;  // written after '=' in the same argument
    // Only arguments that start with "--" are split, and only at the first '=': "--scale=2" gives
    // the name "--scale" and the value "2", "--record=a=b" gives the file "a=b", and "-x=1" stays
    // whole and is reported as unknown.
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // These four are flags, so a value after '=' such as "--mute=1" is an error.
    if (name == "--help" || name == "--version" || name == "--mute" || name == "--no-record") {
      if (value) {
        options.error = std::string(name) + " takes no value";
        return options;
      }
      // Returns at once, so later arguments, even wrong ones, are never read and the conflict
      // checks at the end are skipped.
      if (name == "--help" || name == "--version") {
        (name == "--help" ? options.help : options.version) = true;
        return options;
      }
      if (name == "--mute")
        options.chosen.mute = true;
      else
        options.no_record = true;
      continue;
    }
    if (name == "--export") {
      // Without '=' the replay is the next argument; the video is always the argument after the
      // replay, so "--export=a.rep out.webm" and "--export a.rep out.webm" read the same.
      if (!value && i + 1 < arguments.size()) value = arguments[++i];
      // Fails when the replay or the video is missing or empty; "--export a.rep" with nothing
      // after it has no video.
      if (!value || value->empty() || i + 1 >= arguments.size() || *arguments[i + 1] == '\0') {
        options.error = "--export takes a replay and the video file to write";
        return options;
      }
      options.export_replay = *value;
      options.export_video = arguments[++i];
      continue;
    }
    // What is left must be one of the four options that take a value; anything else, bare words
    // included, is unknown.
    if (name != "--record" && name != "--replay" && name != "--scale" && name != "--volume") {
      options.error = "unknown option \"" + std::string(name) + "\"";
      return options;
    }
    // The next argument is taken as the value whatever it looks like, so "--record --mute" records
    // into a file named "--mute".
    if (!value && i + 1 < arguments.size()) value = arguments[++i];
    if (name == "--record" || name == "--replay") {
      // Refuses an empty value such as "--record=", and a missing one at the end of the arguments.
      if (!value || value->empty()) {
        options.error = std::string(name) + " takes a file";
        return options;
      }
      (name == "--record" ? options.record_file : options.replay_file) = *value;
      continue;
    }
    const bool scale = name == "--scale";
    std::optional<int>& slot = scale ? options.chosen.scale : options.chosen.volume;
    // A missing value or one out of range, such as "--volume 101" or "--scale 0", leaves the slot
    // empty and fails below.
    slot = value ? WholeNumber(*value, scale ? 1 : 0, scale ? kMaxScale : 100) : std::nullopt;
    if (!slot) {
      options.error = std::string(name) + (scale ? " takes a whole number from 1 to 4" : " takes a whole number from 0 to 100");
      return options;
    }
  }
  // Checked in this order after all arguments, so only the first conflict found is reported;
  // "--export a b --no-record" fails on the third check.
  if (options.no_record && !options.record_file.empty())
    options.error = "--record and --no-record cannot go together";
  else if (!options.replay_file.empty() && !options.record_file.empty())
    options.error = "a replay being watched is never recorded: --replay and --record cannot go together";
  else if (!options.export_replay.empty() && (!options.replay_file.empty() || !options.record_file.empty() || options.no_record))
    options.error = "--export goes with none of --replay, --record and --no-record";
  return options;
}

// The command line wins over the environment and the environment over the kept value; an empty
// result leaves the choice to ChooseScale.
std::optional<int> ChosenScale(const Options& options, const Settings& kept) {
  if (options.chosen.scale) return options.chosen.scale;
  return options.environment_scale ? options.environment_scale : kept.scale;
}

int ChooseScale(int desktop_width, int desktop_height) {
  int scale = 1;
  // The next scale is taken only while the battle window still fits both ways: on a 2560×1440
  // desktop scale 2 needs 2356×1204 and fits, while scale 3 needs 3534 across and does not, so the
  // result is 2.
  while (scale < kMaxScale && kBattleRight * (scale + 1) <= desktop_width &&
         kBattleBottom * (scale + 1) <= desktop_height)
    ++scale;
  return scale;
}
