// GameClock: the time the game runs on; it stands still while the game is paused.
//
// Every timer, video and sound takes its time from the one clock of the
// window system's backend. The SDL backend's clock follows the machine's
// monotonic clock; the headless backend's is virtual and moves only when a
// test or the simulator moves it. Pause() stops the clock where it is;
// Resume() lets it go on from there, as if no time had passed.
//
// Any thread may read it. Threads that play media wait on it for their next
// instant (WaitUntil); they wake when the instant comes, when the clock is
// moved, paused or resumed, when someone calls WakeWaiters(), and at least
// every 50 ms of real time, and each time ask whether they were told to stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class GameClock {
 public:
  enum class Source { kMonotonic, kVirtual };
  explicit GameClock(Source source);

  // Microseconds of game time since the clock started; never goes backwards.
  std::int64_t NowMicros() const;

  void Pause();
  void Resume();
  bool Paused() const;

  // Virtual clock: moves to `micros` if that is later and the clock is not
  // paused.
  void MoveTo(std::int64_t micros);

  // Blocks until the clock reads at least `due_micros` (true), or until
  // `stop` answers true (false). Never call it on the UI thread.
  bool WaitUntil(std::int64_t due_micros, const std::function<bool()>& stop) const;
  // Wakes every waiting thread to ask its `stop` again.
  void WakeWaiters() const;

 private:
  using Steady = std::chrono::steady_clock;
  std::int64_t NowLocked() const;
  // Under the lock: wakes the waiters.
  void Changed() const;

  const Source source_;
  const Steady::time_point start_ = Steady::now();
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;

  std::int64_t virtual_micros_ = 0;
  std::int64_t paused_micros_ = 0;      // game time at which it stands, while paused
  std::chrono::microseconds stood_{0};  // monotonic time spent paused so far
  bool paused_ = false;
  mutable std::uint64_t changes_ = 0;  // grows whenever waiters are woken
};
