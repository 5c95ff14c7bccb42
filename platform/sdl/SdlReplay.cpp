/*
 * Drives a replay against the watch backend, firing each script timer only once a wall-paced game
 * clock reaches its instant. Step fires the next due timer after WaitFor has paced up to it, and
 * AdvanceTo steps until no timer remains before the end. WaitFor handles in order a pending JumpTo
 * run at full speed, the viewer's jump keys, pause, and pacing with catch-up. The pace state is
 * shared between WaitFor and PacedMicros.
 */
#include "platform/sdl/SdlReplay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/WindowSystem.h"

namespace {

// "m:ss" of whole seconds.
std::string MinutesAndSeconds(std::int64_t micros) {
  // Negative times count as 0; for example, 65 s gives "1:05".
  const std::int64_t seconds = std::max<std::int64_t>(micros, 0) / 1000000;
  const std::int64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

void SdlReplay::SetKey(int virtual_key, bool down) { backend_.HoldKey(virtual_key, down); }

void SdlReplay::PointerAt(const Form& form, double x, double y) { backend_.ShowPointer(form, x, y); }

const Timer* SdlReplay::Step(WindowSystem& windows, std::int64_t limit_micros) {
  if (windows.Ended()) return nullptr;
  const std::int64_t due = windows.NextDueMicros();
  // No timer fires when the next one lies past the limit, or when WaitFor stopped because the
  // windows ended or the viewer left to jump.
  if (due > limit_micros || !WaitFor(windows, due)) return nullptr;
  return windows.FireNextDueTimer();
}

void SdlReplay::AdvanceTo(WindowSystem& windows, std::int64_t end_micros) {
  // Fires every timer due up to end_micros, then paces the clock on to the end itself.
  while (Step(windows, end_micros)) {
  }
  WaitFor(windows, end_micros);
}

std::string SdlReplay::StatusLine(std::int64_t micros, std::int64_t end_micros, double speed) {
  // Speeds other than a quarter and a half are rounded to a whole number, so 1.6 shows as "2".
  const std::string speed_word = speed == 0.25 ? "¼" : speed == 0.5 ? "½" : std::to_string(std::lround(speed));
  return MinutesAndSeconds(micros) + " / " + MinutesAndSeconds(end_micros) + ", " + speed_word + "×";
}

std::int64_t SdlReplay::JumpTarget(SdlWatchBackend::Jump jump, std::int64_t micros, std::int64_t end_micros) {
  using Kind = SdlWatchBackend::Jump::Kind;
  std::int64_t target = 0;
  switch (jump.kind) {
    case Kind::kBack: target = micros - kJumpMicros; break;
    case Kind::kForward: target = micros + kJumpMicros; break;
    case Kind::kStart: target = 0; break;
    // For example, with a length of 360 s and at 3, the target is 108 s.
    case Kind::kTenth: target = end_micros * jump.at / 10; break;
    case Kind::kTo: target = jump.at; break;
  }
  return std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(end_micros, 0));
}

void SdlReplay::JumpTo(std::int64_t micros, std::function<void()> arrived) {
  jump_to_ = micros;
  arrived_ = std::move(arrived);
}

std::int64_t SdlReplay::PacedMicros(Steady::time_point now) {
  // Restarting the pace from the clock's current instant keeps a change of speed from making game
  // time jump.
  if (!pace_start_ || speed_ != backend_.Speed()) {
    pace_start_ = now;
    paced_from_ = backend_.Clock().NowMicros();
    speed_ = backend_.Speed();
  }
  const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(now - *pace_start_).count();
  // For example, paced_from_ at 10 s, with 2 s of wall time at speed 2, gives 14 s.
  return paced_from_ + std::llround(static_cast<double>(wall) * speed_);
}

bool SdlReplay::WaitFor(WindowSystem& windows, std::int64_t micros) {
  GameClock& clock = backend_.Clock();
  if (jump_to_) {
    // Before the jump target, the clock goes straight to the timer's instant, with no painting and
    // no events.
    if (micros < *jump_to_) {
      clock.MoveTo(micros);
      return !windows.Ended();
    }
    clock.MoveTo(*jump_to_);
    jump_to_.reset();
    // exchange empties arrived_ before the call, so it runs once even if it sets up a new JumpTo.
    if (arrived_) std::exchange(arrived_, nullptr)();
  }
  while (!windows.Ended()) {
    if (const std::optional<SdlWatchBackend::Jump> jump = backend_.TakeJump()) {
      left_for_ = JumpTarget(*jump, clock.NowMicros(), end_micros_);
      backend_.LeaveForJump();
      windows.End();
      return false;
    }
    backend_.ShowStatus(StatusLine(clock.NowMicros(), end_micros_, backend_.Speed()));
    if (windows.Paused()) {
      // The viewer paused: the game stands, and goes on from there.
      pace_start_.reset();
      backend_.PresentChanged();
      backend_.WaitForEvents(windows, kPausedWaitMicros);
      continue;
    }
    const Steady::time_point now = Steady::now();
    std::int64_t paced = PacedMicros(now);
    // For example, a timer due at 5 s with the paced clock at 5.3 s is 300 ms behind, so the pace
    // restarts at 5.1 s.
    if (paced - micros > kMostBehindMicros) {
      pace_start_ = now;
      paced_from_ = paced = micros + kMostBehindMicros;
    }
    clock.MoveTo(std::min(paced, micros));
    // While catching up, the timer fires at once, and painting happens only once kCatchUpShowEvery
    // has passed.
    if (paced >= micros && now - shown_ < kCatchUpShowEvery) return true;
    backend_.PresentChanged();
    shown_ = now;
    if (paced >= micros) {
      backend_.HandlePendingEvents(windows);
      // Paused just now: nothing runs until the viewer lets it go on.
      if (windows.Paused()) continue;
      return !windows.Ended();
    }
    // Wall time left is game time left divided by the speed, rounded up. For example, 12 ms at
    // speed 2 gives 6000 µs, which the cap cuts to 5000.
    const double wall_left = std::ceil(static_cast<double>(micros - paced) / speed_);
    backend_.WaitForEvents(windows, std::min(static_cast<std::int64_t>(wall_left), kClockStepMicros));
  }
  return false;
}

// Once the script is over, the backend's own event loop runs until the windows end.
void SdlReplay::Linger(WindowSystem& windows) { backend_.Run(windows); }
