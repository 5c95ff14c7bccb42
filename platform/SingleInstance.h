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
// connects and sends one request to show the front window; the running copy
// hands it to the function given to OnShowRequest(), on a thread of its own.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  // A later copy: whether the running copy took its request to show itself.
  bool ShowRequestDelivered() const { return request_delivered_; }
  // Why there is no lock (the folder failed its check or the lock could not
  // be made), or empty when the lock works.
  const std::string& Problem() const { return problem_; }

  // The running copy: `show` runs, on the listener's thread, whenever a later
  // copy asks to be shown. Replaces the function given before.
  void OnShowRequest(std::function<void()> show);

  // $XDG_RUNTIME_DIR when set, then TMPDIR-or-/tmp + "/brennok-UID".
  static std::vector<std::string> DefaultFolders();
  // Makes `folder` (mode 0700) if it is missing and checks it: a folder, not
  // a link, owned by this user, with no access for group or others. Empty
  // when it passes, else what is wrong with it.
  static std::string PrepareFolder(const std::string& folder);

 private:
  void Listen();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  bool other_copy_running_ = false;
  bool request_delivered_ = false;
  std::string problem_;
  std::string socket_path_;
  std::mutex show_mutex_;
  std::function<void()> show_;
  std::thread listener_;
};
