#include "platform/GameClock.h"

#include <algorithm>

namespace {

constexpr std::chrono::microseconds kStopCheck = std::chrono::milliseconds(50);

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

bool GameClock::WaitUntil(std::int64_t due_micros, const std::function<bool()>& stop) const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  while (true) {
    const std::int64_t now = s.Now();
    if (now >= due_micros) return true;
    const std::uint64_t seen = s.changes;
    lock.unlock();
    const bool stopped = stop && stop();
    lock.lock();
    if (stopped) return false;
    const auto woken = [&] { return s.changes != seen; };
    // A clock that stands may stand for long: `stop` is asked again now and then.
    const std::chrono::microseconds remaining = s.paused || s.source == Source::kVirtual
                                                    ? kStopCheck
                                                    : std::min(kStopCheck, std::chrono::microseconds(due_micros - now));
    s.changed.wait_for(lock, remaining, woken);
  }
}

void GameClock::WakeWaiters() const {
  std::lock_guard lock(state_->mutex);
  state_->Changed();
}
