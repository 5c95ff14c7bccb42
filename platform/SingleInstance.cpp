// SingleInstance: the lock in a checked private folder and the request
// socket beside it.
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kLockName[] = "/brennok.lock";
constexpr char kSocketName[] = "/brennok.socket";
constexpr char kShowRequest[] = "show\n";
// How long the listener waits for a connected copy to send its request.
constexpr int kRequestWaitMs = 500;

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Sends the show request to the copy listening at `path`; true if it was
// taken. Never blocks: a listener that does not accept at once is skipped.
bool SendShowRequest(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    send(fd, kShowRequest, sizeof(kShowRequest) - 1, MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(sizeof(kShowRequest) - 1);
  close(fd);
  return sent;
}

}  // namespace

std::vector<std::string> SingleInstance::DefaultFolders() {
  std::vector<std::string> folders;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) folders.emplace_back(runtime);
  std::string temporary = "/tmp";
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir == '/') temporary = tmpdir;
  while (temporary.size() > 1 && temporary.back() == '/') temporary.pop_back();
  folders.push_back(temporary + "/brennok-" + std::to_string(getuid()));
  return folders;
}

std::string SingleInstance::PrepareFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return "not an absolute path: \"" + folder + "\"";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return folder + " is not a folder";
  if (status.st_uid != getuid()) return folder + " belongs to another user";
  if ((status.st_mode & 077) != 0) return folder + " is open to other users";
  return {};
}

SingleInstance::SingleInstance(std::string folder) {
  if (folder.empty()) {
    for (const std::string& candidate : DefaultFolders()) {
      const std::string problem = PrepareFolder(candidate);
      if (problem.empty()) {
        folder = candidate;
        break;
      }
      problem_ += (problem_.empty() ? "" : "; ") + problem;
    }
    if (!folder.empty()) problem_.clear();
  } else {
    problem_ = PrepareFolder(folder);
  }
  if (!problem_.empty()) return;  // no safe place: behave as the only copy
  const std::string lock_path = folder + kLockName;
  socket_path_ = folder + kSocketName;
  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    problem_ = lock_path + ": " + std::strerror(errno);
    return;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      other_copy_running_ = true;
      request_delivered_ = SendShowRequest(socket_path_);
    } else {
      problem_ = lock_path + ": " + std::strerror(errno);
    }
    return;
  }
  // The lock is ours, so a socket file left there is a crashed copy's.
  sockaddr_un address;
  if (!FillAddress(socket_path_, address)) return;
  unlink(socket_path_.c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  if (bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, 4) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return;
  }
  listener_ = std::thread([this] { Listen(); });
}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    // The listener only ever waits in poll() with the pipe among its files.
    const char stop = 's';
    if (write(stop_pipe_[1], &stop, 1) == 1) listener_.join();
    else listener_.detach();
  }
  if (listen_fd_ >= 0) {
    unlink(socket_path_.c_str());
    close(listen_fd_);
  }
  for (int fd : stop_pipe_)
    if (fd >= 0) close(fd);
  if (lock_fd_ >= 0) close(lock_fd_);
}

void SingleInstance::OnShowRequest(std::function<void()> show) {
  std::lock_guard lock(show_mutex_);
  show_ = std::move(show);
}

void SingleInstance::Listen() {
  for (;;) {
    pollfd waiting[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[1].revents != 0) return;
    if ((waiting[0].revents & POLLIN) == 0) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Only this user can reach the socket; still, read one short request
    // and give a silent copy no more than a moment.
    char request[sizeof(kShowRequest)] = {};
    std::size_t got = 0;
    pollfd reply[2] = {{client, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    while (got < sizeof(kShowRequest) - 1 && poll(reply, 2, kRequestWaitMs) > 0 && reply[1].revents == 0) {
      const ssize_t n = recv(client, request + got, sizeof(kShowRequest) - 1 - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(client);
    if (reply[1].revents != 0) return;
    if (got != sizeof(kShowRequest) - 1 || std::memcmp(request, kShowRequest, got) != 0) continue;
    std::lock_guard lock(show_mutex_);
    if (show_) show_();
  }
}
