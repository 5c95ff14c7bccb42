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

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Both files are appended to a folder path that has no trailing slash, in the private folder the
// constructor checks.
constexpr char kLockName[] = "/brennok.lock";
constexpr char kSocketName[] = "/brennok.socket";
// Every request line starts with this word; ParseRequestLine refuses any other first word.
constexpr std::string_view kShowWord = "show";
// How long the listener waits for a connected copy to send its request.
constexpr auto kRequestWait = std::chrono::milliseconds(500);
// The longest request line, with its newline.
constexpr std::size_t kLongestRequest = 256;

// Fails when the path and its terminating zero would not fit in sun_path, so a long path is
// refused rather than cut short.
bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A startup id travels as one word of printable ASCII.
bool SendableStartupId(std::string_view id) {
  // Accepts 1 to kLongestStartupId characters, each from '!' to '~', with no space or control
  // character, so the id stays one word of the space-split request line.
  return !id.empty() && id.size() <= SingleInstance::kLongestStartupId &&
         std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

std::vector<std::string> SingleInstance::DefaultFolders() {
  std::vector<std::string> folders;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) folders.emplace_back(runtime);
  std::string temporary = "/tmp";
  // TMPDIR is taken only when absolute. Trailing slashes are then dropped, so "/var/tmp//" gives
  // "/var/tmp/brennok-<uid>".
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir == '/') temporary = tmpdir;
  while (temporary.size() > 1 && temporary.back() == '/') temporary.pop_back();
  folders.push_back(temporary + "/brennok-" + std::to_string(getuid()));
  return folders;
}

std::string SingleInstance::PrepareFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return "not an absolute path: \"" + folder + "\"";
  // An existing entry is accepted here. lstat then requires a real folder, not a symlink, owned by
  // this user, with no group or other permission bits.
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
    // One usable candidate clears the problems gathered from the earlier ones.
    if (!folder.empty()) problem_.clear();
  } else {
    problem_ = PrepareFolder(folder);
  }
  if (!problem_.empty()) return;  // no safe place: behave as the only copy
  const std::string lock_path = folder + kLockName;
  socket_path_ = folder + kSocketName;
  // O_NOFOLLOW refuses a symlink at the lock path.
  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    problem_ = lock_path + ": " + std::strerror(errno);
    return;
  }
  // A non-blocking exclusive flock. EWOULDBLOCK means another process holds it; any other error is
  // recorded as a problem. Either way no listener is started.
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      other_copy_running_ = true;
    } else {
      problem_ = lock_path + ": " + std::strerror(errno);
    }
    return;
  }
  // The lock is ours, so a socket file left there is a crashed copy's.
  sockaddr_un address;
  if (!FillAddress(socket_path_, address)) return;
  // bind fails on an existing path, so the old socket file is removed first.
  unlink(socket_path_.c_str());
  // Non-blocking, so the accept4 loop in Listen stops once the queue is empty instead of blocking.
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return;
  if (bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, SOMAXCONN) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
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
    // The listener wakes only through this byte; if it cannot be written the thread is detached
    // rather than joined.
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

void SingleInstance::OnShowRequest(std::function<void(const ShowRequest&)> show) {
  std::lock_guard lock(show_mutex_);
  show_ = std::move(show);
}

std::string SingleInstance::RequestLine(const ShowRequest& request) {
  std::string line(kShowWord);
  // The time is written whenever an id follows, even when it is 0, because the id must be the
  // third word. Time 0 with id "x" gives "show 0 x\n"; time 0 with no id gives just "show\n".
  if (request.server_time != 0 || SendableStartupId(request.startup_id))
    line += " " + std::to_string(request.server_time);
  if (SendableStartupId(request.startup_id)) line += " " + request.startup_id;
  return line + "\n";
}

std::optional<ShowRequest> SingleInstance::ParseRequestLine(std::string_view line) {
  // Lines longer than kLongestRequest (newline included) or without a final newline are refused.
  if (line.size() > kLongestRequest || line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  std::vector<std::string_view> words;
  // Splits on single spaces. Two spaces in a row, or a leading or trailing space, give an empty
  // word, which the check below refuses.
  for (std::size_t start = 0;;) {
    const std::size_t space = line.find(' ', start);
    words.push_back(line.substr(start, space == std::string_view::npos ? space : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (words.size() > 3 || words[0] != kShowWord ||
      std::any_of(words.begin(), words.end(), [](std::string_view word) { return word.empty(); }))
    return std::nullopt;
  ShowRequest request;
  if (words.size() >= 2) {
    const std::string_view time = words[1];
    // from_chars must use up the whole word, so "12x" or a value out of server_time's range is
    // refused.
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), request.server_time);
    if (time.empty() || error != std::errc() || end != time.data() + time.size()) return std::nullopt;
  }
  if (words.size() == 3) {
    if (!SendableStartupId(words[2])) return std::nullopt;
    request.startup_id = words[2];
  }
  return request;
}

bool SingleInstance::AskToShow(const ShowRequest& request) const {
  sockaddr_un address;
  // Only a copy that found the lock taken asks. socket_path_ was set before the flock attempt, so
  // it names the running copy's socket.
  if (!other_copy_running_ || !FillAddress(socket_path_, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // A listener whose queue is full is skipped, never waited for.
  const std::string line = RequestLine(request);
  // MSG_NOSIGNAL turns a closed peer into a failed send rather than SIGPIPE. The request counts as
  // sent only when the whole line went in one call.
  const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  close(fd);
  return sent;
}

// Returns true when the connection is finished. That is when a full line arrived (served if it
// parses, dropped if not), the peer closed or failed, the buffer filled without a newline, or its
// deadline passed.
bool SingleInstance::Serve(Connection& connection) {
  char buffer[kLongestRequest];
  // Reads at most what still fits in kLongestRequest, so `received` never grows past that limit.
  const ssize_t n = recv(connection.fd, buffer, kLongestRequest - connection.received.size(), MSG_DONTWAIT);
  if (n > 0) connection.received.append(buffer, static_cast<std::size_t>(n));
  if (const std::size_t end = connection.received.find('\n'); end != std::string::npos) {
    if (const auto request = ParseRequestLine(std::string_view(connection.received).substr(0, end + 1))) {
      std::lock_guard lock(show_mutex_);
      // The callback runs on the listener thread under show_mutex_, so OnShowRequest cannot
      // replace it mid-call.
      if (show_) show_(*request);
    }
    return true;
  }
  const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
  return ended || connection.received.size() >= kLongestRequest ||
         std::chrono::steady_clock::now() >= connection.deadline;
}

void SingleInstance::Listen() {
  std::vector<Connection> connections;  // the oldest first
  for (;;) {
    // Index 0 is the stop pipe and index 1 the listening socket; connection i sits at index i + 2.
    std::vector<pollfd> waiting{{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    auto first_deadline = std::chrono::steady_clock::time_point::max();
    for (const Connection& connection : connections) {
      waiting.push_back({connection.fd, POLLIN, 0});
      first_deadline = std::min(first_deadline, connection.deadline);
    }
    int timeout_ms = -1;
    if (!connections.empty()) {
      const auto left = first_deadline - std::chrono::steady_clock::now();
      // Rounded up, so poll does not wake just before the earliest deadline and loop; a deadline
      // already past gives 0. With no connections, poll waits without limit.
      timeout_ms = static_cast<int>(std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    const int ready = poll(waiting.data(), waiting.size(), timeout_ms);
    // Any event on the stop pipe, or a poll error other than EINTR, ends the loop.
    if ((ready < 0 && errno != EINTR) || (ready > 0 && waiting[0].revents != 0)) break;
    // Each connection is read when it has something and dropped once it is
    // served, has ended or has run out of time.
    std::vector<Connection> open;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const bool readable = ready > 0 && waiting[i + 2].revents != 0;
      // A late connection still goes through Serve once, so a line already sent is read before the
      // connection is dropped.
      const bool late = std::chrono::steady_clock::now() >= connections[i].deadline;
      if ((readable || late) && Serve(connections[i]))
        close(connections[i].fd);
      else
        open.push_back(std::move(connections[i]));
    }
    connections = std::move(open);
    // New clients are accepted only when the listening socket reported POLLIN.
    if (ready <= 0 || (waiting[1].revents & POLLIN) == 0) continue;
    // On the non-blocking socket, accept4 returns -1 once no client is queued, which ends this
    // loop.
    for (int client; (client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      Connection connection{client, std::chrono::steady_clock::now() + kRequestWait, {}};
      if (Serve(connection)) {  // a copy's request is often there as soon as it connects
        close(client);
        continue;
      }
      // With kMostConnections already waiting, the oldest is closed to make room for the new one.
      if (connections.size() == kMostConnections) {
        close(connections.front().fd);
        connections.erase(connections.begin());
      }
      connections.push_back(std::move(connection));
    }
  }
  // Connections still waiting when the loop ends are closed here.
  for (const Connection& connection : connections) close(connection.fd);
}
