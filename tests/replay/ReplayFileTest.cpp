// Where replays are kept: the folder, one new file per run, the newest 20
// kept within a size in all, and folders and disks that refuse to be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "replay/ReplayFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder of its own under /tmp, made in SetUp and removed with everything
// in it in TearDown.
class ReplayFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/brennok-replays-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // The "locked" folder gets its owner rights back first so remove_all can enter it; the
    // error_code overloads keep a missing path from throwing.
    fs::permissions(root / "locked", fs::perms::owner_all, error);
    fs::remove_all(root, error);
  }
  // Writes a one-line replay and sets its modification time `age_seconds` back, so each test
  // decides which files count as older.
  static void Touch(const fs::path& path, int age_seconds) {
    std::ofstream(path) << "start intro\n";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  }
  fs::path root;
};

TEST(ReplayFolderTest, FollowsXdgDataHomeThenHome) {
  const struct {
    const char* xdg;
    const char* home;
    // An unset variable is a null pointer here, kept apart from the empty string.
    const char* folder;  // nullptr: none
  } cases[] = {
      {"/data", "/home/p", "/data/brennok/replays"},
      {nullptr, "/home/p", "/home/p/.local/share/brennok/replays"},
      {"", "/home/p", "/home/p/.local/share/brennok/replays"},
      {"relative/data", "/home/p", "/home/p/.local/share/brennok/replays"},  // not absolute: ignored
      {nullptr, nullptr, nullptr},
      {nullptr, "home", nullptr},
  };
  // An unset, empty or relative XDG value falls back to HOME; a missing or relative HOME gives no
  // folder at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    const std::optional<fs::path> folder = ReplayFile::Folder(c.xdg, c.home);
    ASSERT_EQ(folder.has_value(), c.folder != nullptr);
    if (folder) {
      EXPECT_EQ(*folder, fs::path(c.folder));
    }
  }
}

TEST_F(ReplayFileTest, EachRunGetsANewFileNamedByItsStart) {
  const fs::path folder = root / "deep" / "replays";
  const std::time_t start = 1'800'000'000;
  ReplayFile first = ReplayFile::NewInFolder(folder, start);
  // Two runs started in the same second: the second gets "-2" after the first's stem instead of
  // reusing its name.
  ReplayFile second = ReplayFile::NewInFolder(folder, start);  // the same second
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  EXPECT_EQ(first.Path().parent_path(), folder);
  EXPECT_TRUE(std::regex_match(first.Path().filename().string(),
                               std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.replay)")));
  EXPECT_EQ(second.Path().stem().string(), first.Path().stem().string() + "-2");
  EXPECT_TRUE(first.Write("start intro\n"));
  std::ifstream written(first.Path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "start intro\n");
}

TEST_F(ReplayFileTest, KeepsTheNewestTwentyAndNothingElseIsTouched) {
  // Names and ages both rise with i: i = 0 is the oldest (100 s), i = 24 the newest (76 s).
  for (int i = 0; i < 25; ++i) Touch(root / ("2026-01-" + std::to_string(10 + i) + "_10-00-00.replay"), 100 - i);
  // Both are older than every dated replay but do not match the dated name, so pruning must leave
  // them alone.
  Touch(root / "notes.txt", 1000);
  Touch(root / "my-best.replay", 1000);
  ReplayFile file = ReplayFile::NewInFolder(root, std::time(nullptr));
  ASSERT_TRUE(file.Open());
  int replays = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(root))
    replays += std::regex_match(entry.path().filename().string(), std::regex(R"(\d{4}-.*\.replay)"));
  EXPECT_EQ(replays, ReplayFile::kKept);
  EXPECT_FALSE(fs::exists(root / "2026-01-10_10-00-00.replay"));  // the oldest went
  EXPECT_TRUE(fs::exists(root / "2026-01-34_10-00-00.replay"));   // the newest stayed
  EXPECT_TRUE(fs::exists(root / "notes.txt"));
  EXPECT_TRUE(fs::exists(root / "my-best.replay"));
}

TEST_F(ReplayFileTest, TheKeptReplaysHoldLessThanTheirLimitInAll) {
  // Five long runs of 60 MB each (holes in the files, not the disk's space).
  for (int i = 0; i < 5; ++i) {
    const fs::path path = root / ("2026-02-1" + std::to_string(i) + "_10-00-00.replay");
    Touch(path, 100 - i);
    // 60u << 20 is 60 MiB; resize_file leaves a hole, so little disk space is used.
    fs::resize_file(path, 60u << 20);
    // Resizing moved the modification time, so the age is set again.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(100 - i));
  }
  ReplayFile file = ReplayFile::NewInFolder(root, std::time(nullptr));
  ASSERT_TRUE(file.Open());
  // 300 MiB in all: the two oldest go, and the three newest, 180 MiB, stay.
  EXPECT_FALSE(fs::exists(root / "2026-02-10_10-00-00.replay"));
  EXPECT_FALSE(fs::exists(root / "2026-02-11_10-00-00.replay"));
  EXPECT_TRUE(fs::exists(root / "2026-02-12_10-00-00.replay"));
  EXPECT_TRUE(fs::exists(root / "2026-02-14_10-00-00.replay"));
}

// In a process whose files may grow to 100 bytes: writes two pieces of 60,
// the second of which fits only in part; exits 0 when the first was taken
// and the second refused.
void WriteTwoPiecesIntoAHundredBytes(const fs::path& path, const std::string& first, const std::string& second) {
  // SIGXFSZ would end the process once a write passes the limit; ignored, the write fails with an
  // error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit most{};
  // Soft and hard limits are both 100 bytes; EXPECT_EXIT runs this in a child, so the test process
  // keeps its own limit.
  most.rlim_cur = most.rlim_max = 100;
  setrlimit(RLIMIT_FSIZE, &most);
  ReplayFile file = ReplayFile::At(path);
  const bool whole = file.Write(first);
  // The second write must fail, and Open must then report false: one failure ends the file.
  const bool cut = !file.Write(second) && !file.Open();
  std::exit(whole && cut ? 0 : 1);
}

TEST_F(ReplayFileTest, AWriteCutShortLeavesTheFileAtItsLastWholeLine) {
  const fs::path path = root / "cut.replay";
  // 60 + 60 bytes pass the 100-byte limit, so the second piece fits only 40 bytes, which must not
  // be left in the file.
  const std::string first = std::string(59, 'a') + "\n", second = std::string(59, 'b') + "\n";
  EXPECT_EXIT(WriteTwoPiecesIntoAHundredBytes(path, first, second), testing::ExitedWithCode(0),
              "cannot write the replay");
  std::ifstream written(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), first);
}

TEST_F(ReplayFileTest, AFolderThatCannotBeWrittenGivesNoFileAndNoCrash) {
  // A file where the folder should be refuses everyone, also root.
  Touch(root / "plain", 0);
  EXPECT_FALSE(ReplayFile::NewInFolder(root / "plain", std::time(nullptr)).Open());
  EXPECT_FALSE(ReplayFile::NewInFolder(root / "plain" / "replays", std::time(nullptr)).Open());
  EXPECT_FALSE(ReplayFile::At(root / "plain" / "mine.replay").Open());
  if (geteuid() == 0) return;  // root writes into read-only folders
  fs::create_directory(root / "locked");
  // Read and exec without write: the folder can be listed but no file made in it.
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(ReplayFile::NewInFolder(root / "locked", std::time(nullptr)).Open());
  EXPECT_FALSE(ReplayFile::At(root / "locked" / "mine.replay").Open());
}

TEST_F(ReplayFileTest, AFullDiskStopsTheWritingOnce) {
  // /dev/full opens, but each write to it fails with no space left.
  ReplayFile full = ReplayFile::At("/dev/full");
  ASSERT_TRUE(full.Open());
  EXPECT_FALSE(full.Write("start intro\n"));
  EXPECT_FALSE(full.Open());
  EXPECT_FALSE(full.Write("wait 15.625\n"));
}

}  // namespace
