#include "platform/GameClock.h"

#include <algorithm>

namespace {

// How often a waiter asks whether it was told to stop when nobody woke it:
// often while the clock runs or is moved by hand, seldom while it is paused.
constexpr std::chrono::microseconds kStopCheck = std::chrono::milliseconds(50);
constexpr std::chrono::microseconds kPausedStopCheck = std::chrono::seconds(1);

}  // namespace

GameClock::GameClock(Source source) : state_(std::make_shared<State>(source)) {}

std::int64_t GameClock::NowMicros() const {
  std::lock_guard lock(state_->mutex);
  return state_->Now();
}

std::int64_t GameClock::State::Now() const {
  if (paused) return paused_micros;
  if (source == Source::kVirtual) return virtual_micros;
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start - stood).count();
}

void GameClock::State::Changed() {
  ++changes;
  changed.notify_all();
}

void GameClock::Pause() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.paused) return;
  s.paused_micros = s.Now();
  s.paused = true;
  s.Changed();
}

void GameClock::Resume() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (!s.paused) return;
  s.paused = false;
  // The monotonic clock goes on from where it stood; the virtual one never moved.
  if (s.source == Source::kMonotonic)
    s.stood = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - s.start) -
              std::chrono::microseconds(s.paused_micros);
  s.Changed();
}

bool GameClock::Paused() const {
  std::lock_guard lock(state_->mutex);
  return state_->paused;
}

void GameClock::MoveTo(std::int64_t micros) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.source != Source::kVirtual || s.paused || micros <= s.virtual_micros) return;
  s.virtual_micros = micros;
  s.Changed();
}

bool GameClock::State::Wait(std::unique_lock<std::mutex>& lock,
                            const std::function<std::chrono::microseconds()>& left,
                            const std::function<bool()>& stop) {
  while (true) {
    const std::chrono::microseconds longest = left();
    if (longest <= std::chrono::microseconds::zero()) return true;
    const std::uint64_t seen = changes;
    lock.unlock();
    const bool stopped = stop && stop();
    lock.lock();
    if (stopped) return false;
    const std::chrono::microseconds check = paused ? kPausedStopCheck : kStopCheck;
    changed.wait_for(lock, std::min(check, longest), [&] { return changes != seen; });
  }
}

bool GameClock::WaitUntil(std::int64_t due_micros, const std::function<bool()>& stop) const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  return s.Wait(
      lock,
      [&] {
        const std::int64_t now = s.Now();
        if (now >= due_micros) return std::chrono::microseconds::zero();
        // A running monotonic clock reaches the instant by itself; any other
        // only when somebody moves or resumes it.
        return !s.paused && s.source == Source::kMonotonic ? std::chrono::microseconds(due_micros - now)
                                                           : std::chrono::microseconds::max();
      },
      stop);
}

bool GameClock::WaitWhilePaused(const std::function<bool()>& stop) const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  return s.Wait(
      lock, [&] { return s.paused ? std::chrono::microseconds::max() : std::chrono::microseconds::zero(); }, stop);
}

void GameClock::WakeWaiters() const {
  std::lock_guard lock(state_->mutex);
  state_->Changed();
}
