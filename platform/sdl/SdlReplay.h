// SdlReplay: a replay watched in real windows, at the pace it was played or
// at the viewer's speed.
//
// It drives an SdlWatchBackend as a script drives the game: the script's
// keys are held, its pointer is drawn, and the game's clock is moved at the
// pace of the wall clock times the viewer's speed (SdlWatchBackend::Speed).
// Each timer fires at its own due instant of game time, whatever the speed,
// once the paced clock has reached it; meanwhile the windows are painted,
// videos and sounds play, and events are handled (see SdlWatchBackend for
// which), never spinning. Between timers the clock is moved at least every
// kClockStepMicros of wall time, so the media threads that wait on it run
// smoothly at every speed, but it never passes the instant the script asked
// for. When the machine falls a little behind, due timers fire at once until
// the replay has caught up, and the windows are still painted and events
// handled every kCatchUpShowEvery of that; when it falls further behind
// than kMostBehindMicros of game time (it stalled, or the speed is more than
// the machine can run), the replay goes on from there at its pace instead
// of hurrying through what it missed. The pace starts at the first move of
// game time, after the game has started, and starts again from where the
// game stands whenever the speed changes or the viewer lets a paused game
// go on: while paused nothing of the script runs (no timer fires, no input
// is dispatched), and the windows are still painted and events handled.
// The windows' status bars show the game time, the replay's length (by its
// waits) and the speed, as "1:05 / 6:02, 2×".
// The viewer's jump keys (SdlWatchBackend::TakeJump) leave the replay: the
// windows end, without quitting, and LeftFor() says the instant to jump to.
// A replay told to JumpTo an instant runs at full speed up to it, painting
// nothing and handling no event, each timer still at its own instant; at
// that instant it says it has arrived and goes on at its pace from there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ScriptDriver.h"
#include "platform/sdl/SdlWatchBackend.h"


class SdlReplay : public ScriptDriver {
 public:
  // The most wall time between two moves of the clock.
  static constexpr std::int64_t kClockStepMicros = 5000;
  // The most the replay hurries to catch up with the paced clock.
  static constexpr std::int64_t kMostBehindMicros = 100000;
  // While catching up, how often the windows are still shown.
  static constexpr std::chrono::microseconds kCatchUpShowEvery{20000};
  // While paused, the longest wait for an event.
  static constexpr std::int64_t kPausedWaitMicros = 100000;

  // How far the jump keys jump back and forward.
  static constexpr std::int64_t kJumpMicros = 5000000;

  explicit SdlReplay(SdlWatchBackend& backend) : backend_(backend) {}

  // Runs at full speed up to game instant `micros`, then calls `arrived`
  // (the game stands at that instant, and no timer due then has fired yet).
  void JumpTo(std::int64_t micros, std::function<void()> arrived);
  // The instant the viewer asked to jump to, once the replay was left for it.
  std::optional<std::int64_t> LeftFor() const { return left_for_; }

  void SetKey(int virtual_key, bool down) override;
  const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) override;
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override;
  void PointerAt(const Form& form, double x, double y) override;
  void ReplayChecked(std::int64_t end_micros) override { end_micros_ = end_micros; }
  void Linger(WindowSystem& windows) override;

  // The status bar's words for game instant `micros` of a replay that ends at
  // `end_micros`, shown at `speed`: "1:05 / 6:02, 2×".
  static std::string StatusLine(std::int64_t micros, std::int64_t end_micros, double speed);
  // The instant `jump` leads to from game instant `micros` of a replay that
  // ends at `end_micros`: 5 s back or forward, the start, a tenth of the
  // length or the instant asked for, never before the start nor past the end.
  static std::int64_t JumpTarget(SdlWatchBackend::Jump jump, std::int64_t micros, std::int64_t end_micros);

 private:
  using Steady = std::chrono::steady_clock;
  // Shows the game until the paced clock reaches game instant `micros`,
  // with the clock moving along up to it; false when the program ended
  // meanwhile.
  bool WaitFor(WindowSystem& windows, std::int64_t micros);
  // Where the paced clock stands now: the pace starts again when it has not
  // started, or the speed changed.
  std::int64_t PacedMicros(Steady::time_point now);

  SdlWatchBackend& backend_;
  // The pace: game instant `paced_from_` was at wall time `*pace_start_`, and
  // game time goes `speed_` times as fast as the wall clock from there.
  std::optional<Steady::time_point> pace_start_;
  std::int64_t paced_from_ = 0;
  double speed_ = 1;
  Steady::time_point shown_;  // when the windows were last painted
  std::int64_t end_micros_ = 0;
  std::optional<std::int64_t> jump_to_;  // running at full speed up to it
  std::function<void()> arrived_;
  std::optional<std::int64_t> left_for_;
};
