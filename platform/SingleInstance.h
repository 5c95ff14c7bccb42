// SingleInstance: tells whether another copy of the program runs for this user.
//
// The first copy holds an advisory lock on a file in the user's runtime
// folder; the lock dies with the process, so a crashed copy never blocks the
// next start.
#pragma once

#include <string>

class SingleInstance {
 public:
  // Takes the lock at `lock_path`, or a per-user default when empty.
  explicit SingleInstance(std::string lock_path = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another process holds the lock.
  bool OtherCopyRunning() const { return other_copy_running_; }

  static std::string DefaultLockPath();

 private:
  int fd_ = -1;
  bool other_copy_running_ = false;
};
