/*
 * Registers each timer with its form and with the window system on construction, and removes it
 * from both on destruction; the window system reads the private fields directly as a friend.
 * Switching a timer on, or setting its interval, puts due_micros_ one period after the window
 * system's current instant and bumps schedule_count_, which lets the firing code tell whether a
 * handler restarted the count.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>

#include "platform/Form.h"
#include "platform/WindowSystem.h"

Timer::Timer(Form& owner, std::string name, double interval_ms, bool enabled)
    : owner_(owner), name_(std::move(name)), interval_ms_(interval_ms) {
  WindowSystem& windows = owner_.Windows();
  // This order breaks ties between timers due at the same instant.
  creation_order_ = windows.NextTimerOrder();
  owner_.timers_.push_back(this);
  windows.AddTimer(*this);
  SetEnabled(enabled);
}

Timer::~Timer() {
  owner_.Windows().RemoveTimer(*this);
  std::erase(owner_.timers_, this);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // A timer of an unloaded form, or any timer after End(), can never be switched back on.
  if (enabled && (!owner_.alive_ || owner_.Windows().Ended())) return;
  // The instant is taken while the timer's old count is still in place.
  const std::int64_t now = owner_.Windows().NowMicros();
  enabled_ = enabled;
  if (enabled_) Schedule(now);
}

void Timer::SetInterval(double interval_ms) {
  const std::int64_t now = owner_.Windows().NowMicros();
  interval_ms_ = interval_ms;
  if (enabled_) Schedule(now);
}

std::int64_t Timer::PeriodMicros() const {
  const auto micros = static_cast<std::int64_t>(std::llround(interval_ms_ * 1000.0));
  // For example, 10 ms gives 10000 µs, which is raised to 15625.
  return std::max(micros, kResolutionMicros);
}

void Timer::Schedule(std::int64_t from_micros) {
  due_micros_ = from_micros + PeriodMicros();
  ++schedule_count_;
}
