// The single-copy question, asked across real processes: the first copy holds
// the lock, a second sees it, and once the first has died the lock is free.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/SingleInstance.h"

namespace {

std::string LockPath(const std::string& tag) {
  return testing::TempDir() + "/brennok-test-" + tag + "-" + std::to_string(getpid()) + ".lock";
}

TEST(SingleInstanceTest, AProcessStartedLaterSeesTheFirstCopy) {
  const std::string path = LockPath("later");
  SingleInstance first(path);
  EXPECT_FALSE(first.OtherCopyRunning());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance second(path);
    _exit(second.OtherCopyRunning() ? 10 : 20);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);
}

TEST(SingleInstanceTest, TheLockDiesWithTheProcessThatHeldIt) {
  const std::string path = LockPath("dies");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SingleInstance holder(path);
    const char answer = holder.OtherCopyRunning() ? 'n' : 'y';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();  // killed by the test, like a crash
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  {
    SingleInstance second(path);
    EXPECT_TRUE(second.OtherCopyRunning());
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  SingleInstance after_crash(path);
  EXPECT_FALSE(after_crash.OtherCopyRunning());
  unlink(path.c_str());
}

TEST(SingleInstanceTest, ALockThatCannotBeMadeCountsAsTheOnlyCopy) {
  SingleInstance copy("/nonexistent-folder-of-brennok/x.lock");
  EXPECT_FALSE(copy.OtherCopyRunning());
}

TEST(SingleInstanceTest, TheDefaultLockIsPerUser) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_value = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(SingleInstance::DefaultLockPath(), "/run/user/4242/brennok.lock");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstance::DefaultLockPath(), "/tmp/brennok-" + std::to_string(getuid()) + ".lock");
  if (saved) setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
}

}  // namespace
