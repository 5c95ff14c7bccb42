// The settings kept between runs: the file's text, where it lives, an option
// over a kept value, and damaged or unreadable files, which are ignored with
// one line and never stop the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Settings.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own new folder under /tmp, and path_ points two folders below it. SetUp
// creates neither of those folders, so a first Load meets a missing folder and not just a missing
// file.
class SettingsTest : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern must be
    // a writable array. It returns null on failure, and the ASSERT then stops SetUp.
    char pattern[] = "/tmp/brennok-settings.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ / "config" / "brennok" / "settings";
  }
  // remove_all also clears what a case left where the file belongs, such as a named pipe or a
  // folder.
  void TearDown() override { fs::remove_all(folder_); }

  // Creates any missing parent folders, then writes the text byte for byte. Embedded NUL bytes
  // survive because callers pass a std::string built with an explicit length.
  void WriteFile(const std::string& text) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  const fs::path& Path() const { return path_; }

 protected:
  fs::path folder_;
  fs::path path_;
};

// Round trip through the text form: the defaults, the lowest and highest volume and scale, and a
// value set only in part must each parse back equal.
TEST(SettingsText, ReadsWhatItWrites) {
  for (const Settings& settings : {Settings{}, Settings{.volume = 0, .mute = false, .scale = 1},
                                   Settings{.volume = 100, .mute = true, .scale = 4}, Settings{.mute = true}}) {
    std::string why;
    const std::optional<Settings> read = ParseSettings(FormatSettings(settings), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, settings) << FormatSettings(settings);
  }
  // Cutting the text for volume 60 with mute on by the length of the default text must leave
  // exactly these two lines, so values are written as name=value lines with mute as 1.
  EXPECT_EQ(FormatSettings({.volume = 60, .mute = true}).substr(FormatSettings({}).size()), "volume=60\nmute=1\n");
}

TEST(SettingsText, ToleratesBlanksCommentsCarriageReturnsAndNewNames) {
  std::string why;
  const std::optional<Settings> read =
      ParseSettings("\n# kept\n  volume = 35 \r\nfullscreen=1\nscale=2", why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(*read, (Settings{.volume = 35, .scale = 2}));
}

TEST(SettingsText, RefusesDamagedText) {
  // Each damaged text comes with a fragment that the reason must contain. Some fragments carry the
  // line number, which counts from 1.
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"volume=60\nloud\n", "line 2 is not name=value"},
      {"volume=101\n", "line 1: volume must be a whole number from 0 to 100"},
      {"volume=-1\n", "volume must be"},
      {"volume=\n", "volume must be"},
      {"volume=6 0\n", "volume must be"},
      {"scale=0\n", "scale must be a whole number from 1 to 4"},
      {"scale=5\n", "scale must be"},
      {"mute=yes\n", "mute must be a whole number from 0 to 1"},
      {"mute=2\n", "mute must be"},
      {"scale=2\nscale=3\n", "line 2 gives scale again"},
      {"\x7f" "ELF\x02\x01\x01", "line 1 is not name=value"},
  };
  for (const auto& c : cases) {
    std::string why;
    // The reason is written into why only on refusal, so it is checked by substring rather than by
    // equality.
    EXPECT_FALSE(ParseSettings(c.text, why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
}

// Overlay keeps each kept value unless the option sets it. For example, volume 90 over {40, mute,
// 3} gives {90, mute, 3}.
TEST(SettingsText, AnOptionWinsOverTheKeptValue) {
  const Settings kept{.volume = 40, .mute = true, .scale = 3};
  EXPECT_EQ(Overlay(kept, {}), kept);
  EXPECT_EQ(Overlay(kept, {.volume = 90}), (Settings{.volume = 90, .mute = true, .scale = 3}));
  // An option that sets a field to a default-looking value (mute false, scale 1) still wins, so
  // setting a field is distinct from leaving it out.
  EXPECT_EQ(Overlay(kept, {.mute = false, .scale = 1}), (Settings{.volume = 40, .mute = false, .scale = 1}));
  EXPECT_EQ(Overlay({}, {.scale = 2}), (Settings{.scale = 2}));
}

// An absolute config folder is used as given; a null, empty or relative one falls back to home
// plus .config. Without a usable home there is no place at all.
TEST(SettingsPlace, FollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(SettingsFile::Path("/x/config", "/home/p"), fs::path("/x/config/brennok/settings"));
  EXPECT_EQ(SettingsFile::Path(nullptr, "/home/p"), fs::path("/home/p/.config/brennok/settings"));
  EXPECT_EQ(SettingsFile::Path("relative", "/home/p"), fs::path("/home/p/.config/brennok/settings"));
  EXPECT_EQ(SettingsFile::Path("", "/home/p"), fs::path("/home/p/.config/brennok/settings"));
  EXPECT_EQ(SettingsFile::Path(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(SettingsFile::Path("relative", "also"), std::nullopt);
}

// Loading before any save gives the defaults and prints nothing. Save creates the missing folders,
// and a fresh SettingsFile on the same path reads back what was saved.
TEST_F(SettingsTest, KeepsValuesFromOneRunToTheNext) {
  std::ostringstream errors;
  SettingsFile file(path_);
  EXPECT_EQ(file.Load(errors), Settings{});  // nothing kept yet: no folder, no file
  ASSERT_TRUE(file.Save({.volume = 55, .mute = true, .scale = 2}, errors));
  EXPECT_EQ(SettingsFile(path_).Load(errors), (Settings{.volume = 55, .mute = true, .scale = 2}));
  // A later save replaces the whole file, so scale, which is left out here, returns to its default
  // instead of keeping 2.
  ASSERT_TRUE(file.Save({.volume = 70, .mute = false}, errors));
  EXPECT_EQ(SettingsFile(path_).Load(errors), (Settings{.volume = 70, .mute = false}));
  EXPECT_EQ(errors.str(), "");
  // Written whole under another name and renamed: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsTest, ADamagedOrUnreadableFileIsIgnoredWithOneLine) {
  const struct {
    const char* what;
    std::function<void(SettingsTest&)> make;
    const char* reason;
  } cases[] = {
      {"garbage", [](SettingsTest& t) { t.WriteFile(std::string("\0\1\2volume", 9)); }, "not name=value"},
      {"a value out of range", [](SettingsTest& t) { t.WriteFile("volume=60\nscale=9\n"); }, "scale must be"},
      {"too large", [](SettingsTest& t) { t.WriteFile(std::string(SettingsFile::kMaxBytes + 1, '\n')); },
       "larger than 4096 bytes"},
      {"a folder", [](SettingsTest& t) { fs::create_directories(t.Path()); }, "not a regular file"},
      // A named pipe nobody writes would never end.
      {"a named pipe", [](SettingsTest& t) {
         fs::create_directories(t.Path().parent_path());
         // mkfifo makes a named pipe at the settings path, and ASSERT stops this case if it
         // cannot.
         ASSERT_EQ(mkfifo(t.Path().c_str(), 0600), 0);
       }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty config folder, so the previous case's file, folder or pipe
    // cannot leak in.
    fs::remove_all(folder_ / "config");
    c.make(*this);
    std::ostringstream errors;
    EXPECT_EQ(SettingsFile(path_).Load(errors), Settings{});
    const std::string said = errors.str();
    EXPECT_EQ(said.find("brennok: ignoring the settings in " + path_.string()), 0u) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // One refused file costs exactly one line, no matter the reason.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenCostsOneLineOnce) {
  fs::create_directories(folder_ / "config");
  // A regular file named brennok stands where the folder must go, so creating the folders for the
  // settings file fails.
  std::ofstream(folder_ / "config" / "brennok") << "a file where the folder should be";
  SettingsFile file(path_);
  std::ostringstream errors;
  EXPECT_FALSE(file.Save({.mute = true}, errors));
  // The second failing Save must print nothing more: the error is reported once per SettingsFile.
  EXPECT_FALSE(file.Save({.mute = false}, errors));
  const std::string said = errors.str();
  EXPECT_EQ(said.find("brennok: cannot keep the settings in " + path_.string()), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// With no place (nullopt), Load gives the defaults and Save returns false, and neither writes
// anything to errors.
TEST_F(SettingsTest, WithoutAPlaceNothingIsReadOrWritten) {
  SettingsFile file(std::nullopt);
  std::ostringstream errors;
  EXPECT_EQ(file.Load(errors), Settings{});
  EXPECT_FALSE(file.Save({.volume = 1}, errors));
  EXPECT_EQ(errors.str(), "");
}

}  // namespace
