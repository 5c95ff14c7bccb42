#include "platform/GameClock.h"

#include <algorithm>

namespace {

constexpr std::chrono::microseconds kStopCheck = std::chrono::milliseconds(50);

}  // namespace

GameClock::GameClock(Source source) : source_(source) {}

std::int64_t GameClock::NowMicros() const {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

std::int64_t GameClock::NowLocked() const {
  if (paused_) return paused_micros_;
  if (source_ == Source::kVirtual) return virtual_micros_;
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_ - stood_).count();
}

void GameClock::Changed() const {
  ++changes_;
  changed_.notify_all();
}

void GameClock::Pause() {
  std::lock_guard lock(mutex_);
  if (paused_) return;
  paused_micros_ = NowLocked();
  paused_ = true;
  Changed();
}

void GameClock::Resume() {
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  paused_ = false;
  // The monotonic clock goes on from where it stood; the virtual one never moved.
  if (source_ == Source::kMonotonic)
    stood_ = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_) -
             std::chrono::microseconds(paused_micros_);
  Changed();
}

bool GameClock::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void GameClock::MoveTo(std::int64_t micros) {
  std::lock_guard lock(mutex_);
  if (source_ != Source::kVirtual || paused_ || micros <= virtual_micros_) return;
  virtual_micros_ = micros;
  Changed();
}

bool GameClock::WaitUntil(std::int64_t due_micros, const std::function<bool()>& stop) const {
  std::unique_lock lock(mutex_);
  while (true) {
    const std::int64_t now = NowLocked();
    if (now >= due_micros) return true;
    const std::uint64_t seen = changes_;
    lock.unlock();
    const bool stopped = stop && stop();
    lock.lock();
    if (stopped) return false;
    const auto woken = [&] { return changes_ != seen; };
    // A clock that stands may stand for long: `stop` is asked again now and then.
    const std::chrono::microseconds remaining =
        paused_ || source_ == Source::kVirtual ? kStopCheck : std::min(kStopCheck, std::chrono::microseconds(due_micros - now));
    changed_.wait_for(lock, remaining, woken);
  }
}

void GameClock::WakeWaiters() const {
  std::lock_guard lock(mutex_);
  Changed();
}
