// The single-copy question, asked across real processes: the first copy holds
// the lock, a second sees it and asks the first to come to the front (with
// its server time and startup id), and once the first has died the lock is
// free. Connections that say nothing or nonsense hold up no request. The
// lock's folder must be the user's own and closed to others, or there is no
// lock at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// Collects the show requests a running copy receives.
class ShowRequests {
 public:
  explicit ShowRequests(SingleInstance& running) {
    running.OnShowRequest([this](const ShowRequest& request) {
      std::lock_guard lock(mutex_);
      received_.push_back(request);
      arrived_.notify_all();
    });
  }
  // Waits a few seconds at most for `count` requests; returns those received.
  std::vector<ShowRequest> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ShowRequest> received_;
};

// 1: saw the other copy and its request was taken; 2: saw it, request lost;
// 3: counted as the only copy.
int SecondCopy(const std::string& folder, const ShowRequest& request = {}) {
  SingleInstance second(folder);
  if (!second.OtherCopyRunning()) return 3;
  return second.AskToShow(request) ? 1 : 2;
}

TEST(SingleInstanceTest, ALaterCopySeesTheFirstAndAsksItToComeForward) {
  LockFolder folder("later");
  SingleInstance first(folder.Path());
  ASSERT_TRUE(first.Problem().empty()) << first.Problem();
  EXPECT_FALSE(first.OtherCopyRunning());
  EXPECT_FALSE(first.AskToShow({}));  // the running copy has nobody to ask
  ShowRequests requests(first);
  const ShowRequest launched{81234, "launcher-42-host_TIME81200"};
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path(), launched); }), 1);
  EXPECT_EQ(requests.WaitFor(1), std::vector<ShowRequest>{launched});
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path()); }), 1);
  EXPECT_EQ(requests.WaitFor(2), (std::vector<ShowRequest>{launched, {}}));
}

// A local connection that the test opens and keeps, saying what it is told.
int Connect(const std::string& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder + "/brennok.socket";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Many copies connect and say nothing, half a line or nonsense, and keep
// their connections open: a later copy's request still comes through at
// once, and the nonsense is no request.
TEST(SingleInstanceTest, SilentAndGarbledConnectionsHoldUpNoRequest) {
  LockFolder folder("silent");
  SingleInstance first(folder.Path());
  ASSERT_TRUE(first.Problem().empty()) << first.Problem();
  ShowRequests requests(first);
  std::vector<int> held;
  const std::string says[] = {"", "", "sho", "show 12", std::string(1000, 'x'), "show 1 2 3\n", "hide\n",
                              "show 99999999999\n", "show 5 \x1b]0;title\x07\n"};
  for (int round = 0; round < 4; ++round)
    for (const std::string& text : says) {
      const int fd = Connect(folder.Path());
      ASSERT_GE(fd, 0) << "connection " << held.size() << " refused";
      if (!text.empty()) {
        ASSERT_GT(send(fd, text.data(), text.size(), MSG_NOSIGNAL), 0);
      }
      held.push_back(fd);
    }
  EXPECT_EQ(InChild([&] { return SecondCopy(folder.Path(), {7, ""}); }), 1);
  EXPECT_EQ(requests.WaitFor(1), (std::vector<ShowRequest>{{7, ""}}));
  for (int fd : held) close(fd);
}

TEST(SingleInstanceTest, RequestLinesCarryTheTimeAndAPlainStartupIdOnly) {
  struct Case {
    ShowRequest request;
    std::string line;
  };
  const Case sent[] = {
      {{}, "show\n"},
      {{4294967295u, ""}, "show 4294967295\n"},
      {{0, "id_TIME5"}, "show 0 id_TIME5\n"},
      {{9, "two words"}, "show 9\n"},
      {{9, "caf\xc3\xa9"}, "show 9\n"},
      {{9, std::string(SingleInstance::kLongestStartupId + 1, 'a')}, "show 9\n"},
  };
  for (const Case& c : sent) {
    EXPECT_EQ(SingleInstance::RequestLine(c.request), c.line) << c.line;
    const auto read = SingleInstance::ParseRequestLine(c.line);
    ASSERT_TRUE(read) << c.line;
    EXPECT_EQ(read->server_time, c.request.server_time) << c.line;
  }
  const std::string longest_id(SingleInstance::kLongestStartupId, 'a');
  EXPECT_EQ(SingleInstance::ParseRequestLine("show 1 " + longest_id + "\n"), (ShowRequest{1, longest_id}));
  for (const char* refused : {"show", "show \n", "show  1\n", "show 1 \n", "show 4294967296\n", "show -1\n",
                              "show 0x10\n", "show 1 a b\n", "shows\n", "SHOW\n", "show 1 a\tb\n", "\n"})
    EXPECT_FALSE(SingleInstance::ParseRequestLine(refused)) << refused;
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
  EXPECT_EQ(requests.WaitFor(1).size(), 1u);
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
