// MediaWorkers: the threads that open, read and decode media files.
//
// A media file can hold its reader up without bound (a stalled network
// drive, a device that never answers), so no thread of the game ever joins a
// media worker. Every worker runs detached and owns, through shared pointers,
// everything it touches; a worker stuck in the kernel is simply left behind
// and frees its things whenever it returns. The group counts its live
// workers, so the program can give them a short, bounded moment to finish
// when it ends, and lets a caller wait a bounded time for a condition that
// the workers change.
//
// A test can hold every worker of a group at the end of its work, still
// holding everything the work holds, to stand for a worker that a file holds
// up while the program ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace media {

class MediaWorkers : public std::enable_shared_from_this<MediaWorkers> {
 public:
  // `at_end`, when set, runs on each worker after its work, before the
  // worker lets go of what the work holds; for tests.
  explicit MediaWorkers(std::function<void()> at_end = {}) : at_end_(std::move(at_end)) {}

  // Runs `work` on a new detached thread of this group; false if no thread
  // could be started (the work is then not done).
  bool Start(std::function<void()> work);

  // Workers: something a waiter may be waiting for has changed.
  void Notify();

  // Waits until `done` holds (checked whenever a worker notifies or ends) or
  // `limit` has passed; returns done().
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // Waits until every worker has ended or `limit` has passed; true if all ended.
  bool WaitIdle(std::chrono::milliseconds limit);

  std::size_t Live() const;

 private:
  const std::function<void()> at_end_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t live_ = 0;
};

}  // namespace media
