// SdlReplay: a replay watched in real windows, at the pace it was played.
//
// It drives an SdlWatchBackend as a script drives the game: the script's
// keys are held, its pointer is drawn, and the game's clock is moved at the
// pace of the wall clock. Each timer fires at its own due instant of game
// time once the wall clock has reached the moment the replay started plus
// that instant; meanwhile the windows are painted, videos and sounds play,
// and events are handled (see SdlWatchBackend for which), never spinning.
// Between timers the clock goes along with the wall clock in small steps, so
// the media threads that wait on it run smoothly, but it never passes the
// instant the script asked for. When the machine falls a little behind, due
// timers fire at once until the replay has caught up, and the windows are
// still painted and events handled every kCatchUpShowEvery of that; when it
// falls further behind than kMostBehindMicros (it stalled), the replay goes
// on from there at its pace instead of hurrying through what it missed. The
// wall clock starts at the first move of game time, after the game has
// started.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/ScriptDriver.h"

class SdlWatchBackend;

class SdlReplay : public ScriptDriver {
 public:
  // The most the clock lags behind the wall clock between two timers.
  static constexpr std::int64_t kClockStepMicros = 5000;
  // The most the replay hurries to catch up with the wall clock.
  static constexpr std::int64_t kMostBehindMicros = 100000;
  // While catching up, how often the windows are still shown.
  static constexpr std::chrono::microseconds kCatchUpShowEvery{20000};

  explicit SdlReplay(SdlWatchBackend& backend) : backend_(backend) {}

  void SetKey(int virtual_key, bool down) override;
  const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) override;
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override;
  void PointerAt(const Form& form, double x, double y) override;
  void Linger(WindowSystem& windows) override;

 private:
  using Steady = std::chrono::steady_clock;
  // Shows the game until the wall clock reaches game instant `micros`, with
  // the clock moving along up to it; false when the program ended meanwhile.
  bool WaitFor(WindowSystem& windows, std::int64_t micros);

  SdlWatchBackend& backend_;
  std::optional<Steady::time_point> start_;  // the wall clock at game instant 0
  Steady::time_point shown_;                  // when the windows were last painted
};
