// MediaWorkers: detached, counted media threads.
#include "media/MediaWorkers.h"

#include <system_error>
#include <thread>

namespace media {

// The worker is counted before its thread exists, so WaitIdle cannot miss it, and the count is
// undone if thread creation throws. The group must already be owned by a shared_ptr for
// shared_from_this.
bool MediaWorkers::Start(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    ++live_;
  }
  try {
    std::thread([group = shared_from_this(), work = std::move(work)] {
      work();
      // The test hook runs before the count drops, so a worker held there still counts as live.
      if (group->at_end_) group->at_end_();
      {
        std::lock_guard lock(group->mutex_);
        --group->live_;
      }
      group->changed_.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard lock(mutex_);
    --live_;
    return false;
  }
}

void MediaWorkers::Notify() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

bool MediaWorkers::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, done);
}

bool MediaWorkers::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return live_ == 0; });
}

std::size_t MediaWorkers::Live() const {
  std::lock_guard lock(mutex_);
  return live_;
}

}  // namespace media
