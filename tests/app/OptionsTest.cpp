// The game's options: the command line, BRENNOK_SCALE, the help and the
// version, and the scale chosen from them, the kept one or the desktop's size.
#include <gtest/gtest.h>

#include <vector>

#include "app/Options.h"

namespace {

// One reading of the command line and BRENNOK_SCALE with what it should yield; when `error` is
// set, only the presence of an error message is checked.
struct Case {
  std::vector<const char*> arguments;
  // The variable's value, or nullptr when it is unset.
  const char* scale_variable;
  Settings chosen;
  // The scale read from BRENNOK_SCALE, kept apart from `chosen`: with "3" in the variable,
  // `chosen` stays without a scale and this holds 3.
  std::optional<int> environment_scale;
  bool error;
};

TEST(OptionsTest, ReadsTheCommandLineAndTheEnvironment) {
  // Scales outside 1 to 4, non-integers, missing or empty values, unknown options, a value on
  // --mute and a single-dash option are all errors; the variable is checked the same way ("9",
  // "two").
  const Case cases[] = {
      {{}, nullptr, {}, {}, false},
      {{"--scale", "2"}, nullptr, {.scale = 2}, {}, false},
      {{"--scale", "4", "--volume", "0", "--mute"}, nullptr, {.volume = 0, .mute = true, .scale = 4}, {}, false},
      {{"--scale=3", "--volume=35"}, nullptr, {.volume = 35, .scale = 3}, {}, false},
      {{"--volume", "35"}, "3", {.volume = 35}, 3, false},
      {{"--scale", "1"}, "3", {.scale = 1}, 3, false},
      {{}, "", {}, {}, false},  // set but empty: as if unset
      {{"--scale", "0"}, nullptr, {}, {}, true},
      {{"--scale", "5"}, nullptr, {}, {}, true},
      {{"--scale", "2.5"}, nullptr, {}, {}, true},
      {{"--scale", "-1"}, nullptr, {}, {}, true},
      {{"--scale"}, nullptr, {}, {}, true},
      {{"--scale="}, nullptr, {}, {}, true},
      {{"--scale=", "2"}, nullptr, {}, {}, true},  // an empty value is the value
      {{"--volume", "101"}, nullptr, {}, {}, true},
      {{"--volume", "x"}, nullptr, {}, {}, true},
      {{"--mute=1"}, nullptr, {}, {}, true},
      {{"--loud"}, nullptr, {}, {}, true},
      {{"--loud=3"}, nullptr, {}, {}, true},
      {{"-scale=2"}, nullptr, {}, {}, true},
      {{}, "9", {}, {}, true},
      {{"--scale", "2"}, "two", {}, {}, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line + "BRENNOK_SCALE=" + (c.scale_variable ? c.scale_variable : "(unset)"));
    const Options options = ReadOptions(c.arguments, c.scale_variable);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    // After an error the other fields are not compared.
    if (c.error) continue;
    EXPECT_EQ(options.chosen, c.chosen);
    EXPECT_EQ(options.environment_scale, c.environment_scale);
    // None of these arguments asks for help or the version.
    EXPECT_FALSE(options.help || options.version);
  }
}

// --help and --version end the reading: nothing after them is looked at.
TEST(OptionsTest, HelpAndVersionEndTheReading) {
  // Once --help or --version is read the rest is ignored, so the trailing "--loud" passes and
  // "--version --help" gives only the version; an error before them still counts, and "--help=all"
  // and "-h" are not the help option.
  const struct {
    std::vector<const char*> arguments;
    bool help, version, error;
  } cases[] = {
      {{"--help"}, true, false, false},
      {{"--version"}, false, true, false},
      {{"--scale", "2", "--help", "--loud"}, true, false, false},
      {{"--version", "--help"}, false, true, false},
      {{"--loud", "--help"}, false, false, true},
      {{"--help=all"}, false, false, true},
      {{"-h"}, false, false, true},
  };
  for (const auto& c : cases) {
    // Traces the first argument, with "..." when more follow; every case has at least one
    // argument.
    SCOPED_TRACE(c.arguments.size() > 1 ? std::string(c.arguments[0]) + " ..." : c.arguments[0]);
    const Options options = ReadOptions(c.arguments, nullptr);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

// The help names every key and option, where things are kept and every exit status.
TEST(OptionsTest, HelpTellsKeysOptionsFilesAndExitStatuses) {
  const std::string help = kHelpText;
  // Each part is looked for as a substring; the last four match lines that begin with two spaces
  // and an exit status, 0 to 3.
  for (const char* part : {"A, D", "Q ", "E ", "P ", "M ", "Space ", "+ (or =), -", "Left, Right", "Home", "1 ... 9", "--scale N", "--volume N",
                           "--mute", "--record FILE", "--no-record", "--replay FILE", "--export FILE OUT", "--help",
                           "--version", "BRENNOK_SCALE", "~/.config/brennok/settings",
                           "~/.local/share/brennok/replays", "current folder",
                           "\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

// The scale of a run: the command line, else BRENNOK_SCALE, else the kept one.
TEST(OptionsTest, ChosenScaleTakesTheCommandLineThenTheEnvironmentThenTheKeptOne) {
  // Cases with their expected result: no scale anywhere gives none; a kept 3 is used alone, loses
  // to BRENNOK_SCALE=2, and both lose to --scale=1.
  const struct {
    std::vector<const char*> arguments;
    const char* scale_variable;
    std::optional<int> kept, scale;
  } cases[] = {
      {{}, nullptr, {}, {}},       {{}, nullptr, 3, 3},          {{}, "2", 3, 2},
      {{"--scale=1"}, "2", 3, 1}, {{"--scale", "4"}, nullptr, {}, 4},
  };
  for (const auto& c : cases) {
    const Options options = ReadOptions(c.arguments, c.scale_variable);
    // ASSERT ends the test at the first case that does not read cleanly, before ChosenScale is
    // called on it.
    ASSERT_TRUE(options.error.empty()) << options.error;
    EXPECT_EQ(ChosenScale(options, Settings{.scale = c.kept}), c.scale);
  }
}

TEST(OptionsTest, ReadsWhereTheReplayGoes) {
  // An empty record file with no_record false means the default replay folder;
  // "--record=my=run.replay" shows that only the first "=" splits option from value; --record with
  // --no-record, --replay with --record, and a missing or empty file are errors.
  const struct {
    std::vector<const char*> arguments;
    std::string record_file;
    bool no_record;
    std::string replay_file;
    bool error;
  } cases[] = {
      {{}, "", false, "", false},  // the replay folder
      {{"--record", "run.replay"}, "run.replay", false, "", false},
      {{"--record=my=run.replay"}, "my=run.replay", false, "", false},
      {{"--replay=old.replay"}, "", false, "old.replay", false},
      {{"--record="}, "", false, "", true},
      {{"--no-record=yes"}, "", false, "", true},
      {{"--no-record", "--mute"}, "", true, "", false},
      {{"--replay", "old.replay", "--scale", "2"}, "", false, "old.replay", false},
      {{"--record"}, "", false, "", true},
      {{"--replay", ""}, "", false, "", true},
      {{"--record", "a", "--no-record"}, "", false, "", true},
      {{"--replay", "a", "--record", "b"}, "", false, "", true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const Options options = ReadOptions(c.arguments, nullptr);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    if (c.error) continue;
    EXPECT_EQ(options.record_file, c.record_file);
    EXPECT_EQ(options.no_record, c.no_record);
    EXPECT_EQ(options.replay_file, c.replay_file);
  }
}

TEST(OptionsTest, ReadsTheReplayToExportAndTheVideo) {
  // --export takes two values, the replay and the output video, with the first in either the
  // spaced or "=" form; a missing or empty second value, or --replay or --no-record beside it, is
  // an error.
  const struct {
    std::vector<const char*> arguments;
    std::string replay, video;
    bool error;
  } cases[] = {
      {{"--export", "a.replay", "a.webm"}, "a.replay", "a.webm", false},
      {{"--export=a.replay", "a.mkv", "--scale", "2"}, "a.replay", "a.mkv", false},
      {{"--export", "a.replay"}, "", "", true},
      {{"--export", "a.replay", ""}, "", "", true},
      {{"--export"}, "", "", true},
      {{"--export", "a.replay", "a.webm", "--replay", "b"}, "", "", true},
      {{"--export", "a.replay", "a.webm", "--no-record"}, "", "", true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const Options options = ReadOptions(c.arguments, nullptr);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    if (c.error) continue;
    EXPECT_EQ(options.export_replay, c.replay);
    EXPECT_EQ(options.export_video, c.video);
  }
}

// The battle window reaches 1178 x 602 pixels from the desktop's corner at scale 1.
TEST(OptionsTest, ChoosesTheLargestScaleAtWhichTheBattleFits) {
  // Screen size in pixels and the expected scale: 2356 x 1204 is exactly twice 1178 x 602 and gets
  // 2, while one pixel less in either direction gives 1. A 5120 x 1440 screen is held to 2 by its
  // height (1440 / 602 is under 3), and every screen too small, even 0 x 0, still gets 1.
  const struct {
    int width, height, scale;
  } cases[] = {
      {1920, 1080, 1}, {2560, 1440, 2}, {3840, 2160, 3}, {7680, 4320, 4},  // common screens
      {1024, 768, 1},  {800, 600, 1},                                      // too small even for 1
      {2356, 1204, 2}, {2355, 1204, 1}, {2356, 1203, 1},                   // exactly at the edge
      {5120, 1440, 2},                                                     // wide: the height decides
      {0, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

}  // namespace
