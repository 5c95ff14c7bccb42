// The developer's log for media files: with BRENNOK_LOG=1, a file that cannot
// be played is named with the reason (the system's or FFmpeg's own message);
// without it, nothing is written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MediaTestSupport.h"
#include "media/MediaInput.h"

namespace {

namespace fs = std::filesystem;

// What trying to open `file` writes to stderr, with BRENNOK_LOG set or not.
std::string StderrOfOpening(const fs::path& file, bool log) {
  if (log) setenv("BRENNOK_LOG", "1", 1);
  else unsetenv("BRENNOK_LOG");
  const std::atomic<bool> stop{false};
  testing::internal::CaptureStderr();
  const media::FormatPtr input = media::OpenInput(file.string(), stop);
  std::string written = testing::internal::GetCapturedStderr();
  unsetenv("BRENNOK_LOG");
  EXPECT_EQ(input, nullptr) << file << " opened";
  return written;
}

TEST(MediaLogTest, AFileThatCannotBePlayedIsNamedWithTheReason) {
  const fs::path dir = media_test::FreshDir("MediaLogTest");
  std::ofstream(dir / "garbage.wav") << std::string(4096, 'x');
  fs::create_directory(dir / "folder.mp3");
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c : {Case{"missing.wav", "No such file or directory"},
                        Case{"garbage.wav", "Invalid data found when processing input"},
                        Case{"folder.mp3", "not a regular file"}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    const std::string line = "brennok: media file " + file.string() + ": " + c.reason + "\n";
    EXPECT_NE(StderrOfOpening(file, true).find(line), std::string::npos) << "expected " << line;
    EXPECT_EQ(StderrOfOpening(file, false), "") << "the game stays silent without the switch";
  }
}

}  // namespace
