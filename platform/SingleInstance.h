// SingleInstance: tells whether another copy of the program runs for this
// user, and lets a later copy ask the running one to come to the front.
//
// The running copy holds an advisory lock on a file in a folder that only its
// user can write: $XDG_RUNTIME_DIR when it is set, else "brennok-UID" in the
// temporary folder ($TMPDIR, else /tmp), which is made with mode 0700. Either
// folder is used only while it is a real folder (no link) owned by the user
// and closed to everyone else, so no other user can create the lock first or
// take it over; in a folder that fails the check there is no lock and every
// copy counts as the only one. The lock dies with the process, so a crashed
// copy never blocks the next start.
//
// Beside the lock the running copy listens on a unix socket. A later copy
// connects and sends one request to show the front window, one line:
// "show", then the later copy's X server time and startup id when it has
// them ("show 81234 launcher-42_TIME81200"). The running copy hands each
// well-formed request to the function given to OnShowRequest(), on a thread
// of its own. It serves every connection at once, each for at most half a
// second and at most a line's worth of bytes, and keeps at most
// kMostConnections open (a new one closes the oldest): copies that connect
// and say nothing, however many, cannot hold up one that asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What a later copy sends with its request to be shown, so that the running
// copy can ask the window manager for the front on the player's behalf.
struct ShowRequest {
  std::uint32_t server_time = 0;  // the X server's time at the later copy's start; 0 when unknown
  std::string startup_id;         // its startup-notification id (DESKTOP_STARTUP_ID); empty when none
  bool operator==(const ShowRequest&) const = default;
};

class SingleInstance {
 public:
  // Takes the lock in `folder`, or in the first of DefaultFolders() that
  // passes its check when empty.
  explicit SingleInstance(std::string folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another process holds the lock.
  bool OtherCopyRunning() const { return other_copy_running_; }
  // A later copy: asks the running copy to show itself; true when the
  // request was handed over. Never blocks. A startup id that could not be
  // sent as one word of printable ASCII of at most kLongestStartupId
  // characters is left out.
  bool AskToShow(const ShowRequest& request) const;
  // Why there is no lock (the folder failed its check or the lock could not
  // be made), or empty when the lock works.
  const std::string& Problem() const { return problem_; }

  // The running copy: `show` runs, on the listener's thread, whenever a later
  // copy asks to be shown. Replaces the function given before.
  void OnShowRequest(std::function<void(const ShowRequest&)> show);

  // The request's line as sent, and a line read back (none when it is not
  // a well-formed request).
  static std::string RequestLine(const ShowRequest& request);
  static std::optional<ShowRequest> ParseRequestLine(std::string_view line);

  static constexpr std::size_t kLongestStartupId = 200;
  static constexpr std::size_t kMostConnections = 16;

  // $XDG_RUNTIME_DIR when set, then TMPDIR-or-/tmp + "/brennok-UID".
  static std::vector<std::string> DefaultFolders();
  // Makes `folder` (mode 0700) if it is missing and checks it: a folder, not
  // a link, owned by this user, with no access for group or others. Empty
  // when it passes, else what is wrong with it.
  static std::string PrepareFolder(const std::string& folder);

 private:
  // A later copy's connection whose request is still coming.
  struct Connection {
    int fd = -1;
    std::chrono::steady_clock::time_point deadline;
    std::string received;
  };
  void Listen();
  // Reads what has come on the connection and hands a whole request on;
  // true when the connection is done with (served, ended, too long or late).
  bool Serve(Connection& connection);

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  bool other_copy_running_ = false;
  std::string problem_;
  std::string socket_path_;
  std::mutex show_mutex_;
  std::function<void(const ShowRequest&)> show_;
  std::thread listener_;
};
