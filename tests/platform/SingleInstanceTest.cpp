// The single-copy question, asked across real processes: the first copy holds
// the lock, a second sees it and asks the first to come to the front, and
// once the first has died the lock is free. The lock's folder must be the
// user's own and closed to others, or there is no lock at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/SingleInstance.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of this test, mode 0700, removed afterwards.
class LockFolder {
 public:
  explicit LockFolder(const std::string& tag)
      : path_(fs::temp_directory_path() / ("brennok-lock-test-" + tag + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directory(path_);
    chmod(path_.c_str(), 0700);
  }
  ~LockFolder() { fs::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Runs `copy` in a child process and returns its exit status.
template <typename Copy>
int InChild(Copy copy) {
  const pid_t child = fork();
  if (child == 0) _exit(copy());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Counts the show requests a running copy receives.
class ShowRequests {
 public:
  explicit ShowRequests(SingleInstance& running) {
    running.OnShowRequest([this] {
      std::lock_guard lock(mutex_);
      ++count_;
      arrived_.notify_all();
    });
  }
  int WaitFor(int count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
};

// 1: saw the other copy and its request was taken; 2: saw it, request lost;
// 3: counted as the only copy.
int SecondCopy(const std::string& folder) {
  SingleInstance second(folder);
  if (!second.OtherCopyRunning()) return 3;
  return second.ShowRequestDelivered() ? 1 : 2;
}

TEST(SingleInstanceTest, ALaterCopySeesTheFirstAndAsksItToComeForward) {
  LockFolder folder("later");
  SingleInstance first(folder.Path());
  ASSERT_TRUE(first.Problem().empty()) << first.Problem();
  EXPECT_FALSE(first.OtherCopyRunning());
  ShowRequests requests(first);
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path()); }), 1);
  EXPECT_EQ(requests.WaitFor(1), 1);
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path()); }), 1);
  EXPECT_EQ(requests.WaitFor(2), 2);
}

TEST(SingleInstanceTest, TheLockDiesWithTheProcessThatHeldIt) {
  LockFolder folder("dies");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SingleInstance holder(folder.Path());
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
    SingleInstance second(folder.Path());
    EXPECT_TRUE(second.OtherCopyRunning());
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The crashed copy's socket file is still there; the next copy takes over.
  SingleInstance after_crash(folder.Path());
  EXPECT_FALSE(after_crash.OtherCopyRunning());
  ShowRequests requests(after_crash);
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path()); }), 1);
  EXPECT_EQ(requests.WaitFor(1), 1);
}

TEST(SingleInstanceTest, AFolderThatIsNotTheUsersOwnAndClosedHoldsNoLock) {
  LockFolder base("checks");
  const std::string good = base.Path() + "/good";
  ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::function<std::string()> make;  // returns the folder to use
  };
  const Case cases[] = {
      {"open to everyone",
       [&] {
         const std::string path = base.Path() + "/open";
         mkdir(path.c_str(), 0777);
         chmod(path.c_str(), 01777);
         return path;
       }},
      {"readable by the group",
       [&] {
         const std::string path = base.Path() + "/group";
         mkdir(path.c_str(), 0750);
         return path;
       }},
      {"a link to a good folder",
       [&] {
         const std::string path = base.Path() + "/link";
         fs::create_directory_symlink(good, path);
         return path;
       }},
      {"a file",
       [&] {
         const std::string path = base.Path() + "/file";
         std::FILE* file = std::fopen(path.c_str(), "w");
         std::fclose(file);
         return path;
       }},
      {"relative", [] { return std::string("relative/folder"); }},
  };
  for (const Case& c : cases) {
    const std::string path = c.make();
    SingleInstance copy(path);
    EXPECT_FALSE(copy.Problem().empty()) << c.name;
    EXPECT_FALSE(copy.OtherCopyRunning()) << c.name;
    EXPECT_FALSE(fs::exists(path + "/brennok.lock")) << c.name;
  }
  // The good folder works, and a missing one is made private.
  SingleInstance in_good(good);
  EXPECT_TRUE(in_good.Problem().empty()) << in_good.Problem();
  const std::string missing = base.Path() + "/made";
  SingleInstance in_missing(missing);
  EXPECT_TRUE(in_missing.Problem().empty()) << in_missing.Problem();
  struct stat made {};
  ASSERT_EQ(stat(missing.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST(SingleInstanceTest, AFolderOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  LockFolder base("owner");
  const std::string theirs = base.Path() + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  SingleInstance copy(theirs);
  EXPECT_NE(copy.Problem().find("another user"), std::string::npos) << copy.Problem();
  EXPECT_FALSE(copy.OtherCopyRunning());
}

class Environment {
 public:
  Environment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SingleInstanceTest, TheDefaultFolderIsTheRuntimeFolderElseAPrivateOneInTheTemporaryFolder) {
  const std::string uid = std::to_string(getuid());
  {
    Environment runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    Environment temporary("TMPDIR", std::nullopt);
    EXPECT_EQ(SingleInstance::DefaultFolders(), (std::vector<std::string>{"/run/user/4242", "/tmp/brennok-" + uid}));
  }
  {
    Environment runtime("XDG_RUNTIME_DIR", std::nullopt);
    Environment temporary("TMPDIR", "/var/tmp/");
    EXPECT_EQ(SingleInstance::DefaultFolders(), (std::vector<std::string>{"/var/tmp/brennok-" + uid}));
  }
  // A runtime folder that fails its check gives way to the private folder.
  LockFolder base("default");
  const std::string shared = base.Path() + "/shared";
  mkdir(shared.c_str(), 0777);
  chmod(shared.c_str(), 0777);
  Environment runtime("XDG_RUNTIME_DIR", shared);
  Environment temporary("TMPDIR", base.Path());
  SingleInstance copy;
  EXPECT_TRUE(copy.Problem().empty()) << copy.Problem();
  EXPECT_FALSE(fs::exists(shared + "/brennok.lock"));
  EXPECT_TRUE(fs::exists(base.Path() + "/brennok-" + uid + "/brennok.lock"));
}

}  // namespace
