#include "platform/sdl/SdlReplay.h"

#include <algorithm>

#include "platform/WindowSystem.h"
#include "platform/sdl/SdlWatchBackend.h"

void SdlReplay::SetKey(int virtual_key, bool down) { backend_.HoldKey(virtual_key, down); }

void SdlReplay::PointerAt(const Form& form, double x, double y) { backend_.ShowPointer(form, x, y); }

const Timer* SdlReplay::Step(WindowSystem& windows, std::int64_t limit_micros) {
  if (windows.Ended()) return nullptr;
  const std::int64_t due = windows.NextDueMicros();
  if (due > limit_micros || !WaitFor(windows, due)) return nullptr;
  return windows.FireNextDueTimer();
}

void SdlReplay::AdvanceTo(WindowSystem& windows, std::int64_t end_micros) {
  while (Step(windows, end_micros)) {
  }
  WaitFor(windows, end_micros);
}

bool SdlReplay::WaitFor(WindowSystem& windows, std::int64_t micros) {
  GameClock& clock = backend_.Clock();
  if (!start_) start_ = Steady::now() - std::chrono::microseconds(clock.NowMicros());
  while (!windows.Ended()) {
    const Steady::time_point now = Steady::now();
    std::int64_t wall = std::chrono::duration_cast<std::chrono::microseconds>(now - *start_).count();
    if (wall - micros > kMostBehindMicros) {
      *start_ += std::chrono::microseconds(wall - micros - kMostBehindMicros);
      wall = micros + kMostBehindMicros;
    }
    clock.MoveTo(std::min(wall, micros));
    if (wall >= micros && now - shown_ < kCatchUpShowEvery) return true;
    backend_.PresentChanged();
    shown_ = now;
    if (wall >= micros) {
      backend_.HandlePendingEvents(windows);
      return !windows.Ended();
    }
    backend_.WaitForEvents(windows, std::min(micros - wall, kClockStepMicros));
  }
  return false;
}

void SdlReplay::Linger(WindowSystem& windows) { backend_.Run(windows); }
