// GameClock: the time the game runs on; it stands still while the game is paused.
//
// Every timer, video and sound takes its time from the one clock of the
// window system's backend. The SDL backend's clock follows the machine's
// monotonic clock; the headless backend's is virtual and moves only when a
// test or the simulator moves it. Pause() stops the clock where it is;
// Resume() lets it go on from there, as if no time had passed.
//
// Any thread may read it. Threads that play media wait on it for their next
// instant (WaitUntil) or for the end of a pause (WaitWhilePaused); they wake
// when the instant comes, when the clock is moved, paused or resumed, when
// someone calls WakeWaiters(), and now and then besides (every 50 ms of real
// time, every second while the clock is paused, so that a paused game sleeps),
// and each time ask whether they were told to stop.
//
// A GameClock is a handle: a copy is the same clock (it reads the same time
// and stands when the original is paused), and the clock lives as long as any
// copy of it. A media thread keeps a copy, so one that a file held up past
// the end of the backend that made the clock still waits on a live clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class GameClock {
 public:
  enum class Source { kMonotonic, kVirtual };
  explicit GameClock(Source source);
  GameClock(const GameClock&) = default;
  GameClock& operator=(const GameClock&) = delete;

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
  // Blocks while the clock is paused: true once it runs, false when `stop`
  // answered true first. Never call it on the UI thread.
  bool WaitWhilePaused(const std::function<bool()>& stop) const;
  // Wakes every waiting thread to ask its `stop` again.
  void WakeWaiters() const;

 private:
  using Steady = std::chrono::steady_clock;

  // What every copy of the clock shares.
  struct State {
    explicit State(Source kind) : source(kind) {}
    // Under the lock.
    std::int64_t Now() const;
    void Changed();
    // Until `left` answers zero (true) or `stop` answers true (false).
    // `left`, asked under the lock, tells how long the wait may still last
    // at most; `stop` is asked without it.
    bool Wait(std::unique_lock<std::mutex>& lock, const std::function<std::chrono::microseconds()>& left,
              const std::function<bool()>& stop);

    const Source source;
    const Steady::time_point start = Steady::now();
    std::mutex mutex;
    std::condition_variable changed;

    std::int64_t virtual_micros = 0;
    std::int64_t paused_micros = 0;      // game time at which it stands, while paused
    std::chrono::microseconds stood{0};  // monotonic time spent paused so far
    bool paused = false;
    std::uint64_t changes = 0;  // grows whenever waiters are woken
  };

  const std::shared_ptr<State> state_;
};
