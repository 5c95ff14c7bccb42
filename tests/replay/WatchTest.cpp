// Watching a replay (brennok --replay FILE), here on the headless backend:
// the file must be a regular file, refused at once otherwise, and whatever
// its first line says, it is held to a replay's rules before it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

#include "game/HeadlessGame.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"
#include "replay/LinesPassedOn.h"
#include "replay/Watch.h"

namespace {

// A headless backend that notes whether the game was left on the screen.
class LingeringBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Linger(WindowSystem&) override { ++lingered; }
  int lingered = 0;
};

struct Watcher : BasicHeadlessGame<LingeringBackend> {
  std::string errors;

  int Watch(const std::string& file) {
    std::ostringstream out;
    const int status = WatchReplay(file, game, backend, out);
    errors = out.str();
    return status;
  }
  bool Started() const { return game.Form1.Loaded() || game.Form5.Loaded(); }
};

class WatchTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(::mkdtemp(folder_), nullptr); }
  void TearDown() override {
    for (const std::string& name : made_) ::unlink((Folder() + "/" + name).c_str());
    ::rmdir(folder_);
  }
  std::string Folder() const { return folder_; }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = Folder() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    made_.push_back(name);
    return path;
  }
  std::string Fifo(const std::string& name) {
    const std::string path = Folder() + "/" + name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    made_.push_back(name);
    return path;
  }

 private:
  char folder_[32] = "/tmp/brennok-watch.XXXXXX";
  std::vector<std::string> made_;
};

TEST_F(WatchTest, OnlyARegularFileIsWatchedAndAnythingElseEndsAtOnce) {
  const std::string fifo = Fifo("pipe.replay");  // nobody writes: opening it must not wait
  const std::pair<std::string, std::string> cases[] = {
      {fifo, fifo + ": a named pipe, not a regular file"},
      {"/dev/zero", "/dev/zero: a character device, not a regular file"},
      {Folder(), Folder() + ": a folder, not a regular file"},
      // The name as the message writes it: nothing of it reaches the terminal raw.
      {Folder() + "/gone\x1b]0;x\x07.replay",
       Folder() + "/gone\\x1b]0;x\\x07.replay: " + std::strerror(ENOENT)},
  };
  for (const auto& [path, message] : cases) {
    Watcher watcher;
    EXPECT_EQ(watcher.Watch(path), 1) << path;
    EXPECT_EQ(watcher.errors, "brennok: cannot read " + message + "\n");
    EXPECT_FALSE(watcher.Started());
  }
}

TEST_F(WatchTest, AnyFileWatchedIsAReplay) {
  Watcher refused;
  EXPECT_EQ(refused.Watch(File("script", "start battle\nwait 1000\nexpect Bombs 3\nset Money 99999\n")), 2);
  EXPECT_EQ(refused.errors,
            "line 4: a replay holds only start, wait, ticks, skip, key, mouse, close and expect, not set\n");
  EXPECT_FALSE(refused.Started());

  Watcher watched;
  EXPECT_EQ(watched.Watch(File("good", "start battle\nwait 1000\nexpect Bombs 3 BattleClock -3\nwait 1000\n")), 0)
      << watched.errors;
  EXPECT_EQ(watched.errors, "");
  EXPECT_TRUE(watched.game.Form5.Visible());
}

// A replay that drifts stops the game where it drifted and leaves it on the
// screen under the veil, with the drift in the windows as on standard error.
TEST_F(WatchTest, ADriftStandsInTheWindowsUntilOneIsClosed) {
  Watcher watcher;
  EXPECT_EQ(watcher.Watch(File("drift", "start battle\nwait 1000\nexpect Bombs 4\nwait 1000\n")), 3);
  EXPECT_EQ(watcher.errors, "line 3: drift: Bombs is 3, the recording says 4\n");
  EXPECT_EQ(watcher.backend.lingered, 1);
  EXPECT_TRUE(watcher.windows.Paused());
  EXPECT_EQ(watcher.windows.Notice(), "Повтор разошёлся с записью. line 3: drift: Bombs is 3, the recording says 4");

  Watcher ended;
  EXPECT_EQ(ended.Watch(File("good", "start battle\nwait 1000\nexpect Bombs 3\n")), 0);
  EXPECT_EQ(ended.backend.lingered, 0);
  EXPECT_EQ(ended.windows.Notice(), "");
}

// What the watchers say passes on a whole line at a time, only the lines
// the filter lets through; an unfinished line goes when the buffer does.
TEST(LinesPassedOnTest, PassesWholeLinesTheFilterLetsThroughAndTheRestAtTheEnd) {
  std::ostringstream out;
  std::string seen;
  {
    LinesPassedOn lines(out, [&seen](const std::string& line) {
      seen += "[" + line + "]";
      return line.rfind("skip", 0) != 0;
    });
    std::ostream said(&lines);
    said << "one\nskip me\ntw";
    said.flush();
    EXPECT_EQ(out.str(), "one\n") << "a line still being written waits";
    said << "o\nrest";
  }
  EXPECT_EQ(out.str(), "one\ntwo\nrest");
  EXPECT_EQ(seen, "[one\n][skip me\n][two\n]");
}

}  // namespace
