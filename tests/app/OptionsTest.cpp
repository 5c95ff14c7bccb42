// The game's options: the command line, BRENNOK_SCALE, and the scale chosen
// from the desktop's size.
#include <gtest/gtest.h>

#include <vector>

#include "app/Options.h"

namespace {

struct Case {
  std::vector<const char*> arguments;
  const char* scale_variable;
  std::optional<int> scale;
  int volume;
  bool mute;
  bool error;
};

TEST(OptionsTest, ReadsTheCommandLineAndTheEnvironment) {
  const Case cases[] = {
      {{}, nullptr, std::nullopt, 100, false, false},
      {{"--scale", "2"}, nullptr, 2, 100, false, false},
      {{"--scale", "4", "--volume", "0", "--mute"}, nullptr, 4, 0, true, false},
      {{"--volume", "35"}, "3", 3, 35, false, false},
      {{"--scale", "1"}, "3", 1, 100, false, false},  // the command line wins
      {{}, "", std::nullopt, 100, false, false},     // set but empty: as if unset
      {{"--scale", "0"}, nullptr, {}, 0, false, true},
      {{"--scale", "5"}, nullptr, {}, 0, false, true},
      {{"--scale", "2.5"}, nullptr, {}, 0, false, true},
      {{"--scale", "-1"}, nullptr, {}, 0, false, true},
      {{"--scale"}, nullptr, {}, 0, false, true},
      {{"--volume", "101"}, nullptr, {}, 0, false, true},
      {{"--volume", "x"}, nullptr, {}, 0, false, true},
      {{"--loud"}, nullptr, {}, 0, false, true},
      {{}, "9", {}, 0, false, true},
      {{"--scale", "2"}, "two", {}, 0, false, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line + "BRENNOK_SCALE=" + (c.scale_variable ? c.scale_variable : "(unset)"));
    const Options options = ReadOptions(c.arguments, c.scale_variable);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    if (c.error) continue;
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.volume, c.volume);
    EXPECT_EQ(options.mute, c.mute);
  }
}

TEST(OptionsTest, ReadsWhereTheReplayGoes) {
  const struct {
    std::vector<const char*> arguments;
    std::string record_file;
    bool no_record;
    std::string replay_file;
    bool error;
  } cases[] = {
      {{}, "", false, "", false},  // the replay folder
      {{"--record", "run.replay"}, "run.replay", false, "", false},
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

// The battle window reaches 1178 x 602 pixels from the desktop's corner at scale 1.
TEST(OptionsTest, ChoosesTheLargestScaleAtWhichTheBattleFits) {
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
