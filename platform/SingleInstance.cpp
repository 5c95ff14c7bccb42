#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string SingleInstance::DefaultLockPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/brennok.lock";
  return "/tmp/brennok-" + std::to_string(getuid()) + ".lock";
}

SingleInstance::SingleInstance(std::string lock_path) {
  if (lock_path.empty()) lock_path = DefaultLockPath();
  fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;  // No lock file possible: behave as the only copy.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) other_copy_running_ = true;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) close(fd_);
}
