// Timer: a form's clock that calls its handler once per interval.
//
// The rules every screen relies on:
// - Switching a timer on (disabled -> enabled) fires its first tick one full
//   interval later.
// - Switching on a timer that is already on changes nothing: its count goes on.
// - Setting the interval of a running timer restarts its count with the new
//   interval (even when the value is the same).
// - Intervals below 15.625 ms (the classic desktop timer resolution of 64 Hz)
//   run at 15.625 ms; Interval() keeps the value that was set.
// - A tick that falls due while another handler runs fires once after it;
//   missed ticks are never made up, and the timer keeps its phase.
// - Timers due at the same instant fire in the order they were created: forms
//   in the order they were loaded, and within a form in the order its timers
//   are declared.
// - Timers of hidden forms keep running; unloading a form stops them for good.
// All handlers run on the one UI thread, one at a time, each to its end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Form;

class Timer {
 public:
  static constexpr std::int64_t kResolutionMicros = 15625;

  Timer(Form& owner, std::string name, double interval_ms, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& Name() const { return name_; }
  Form& Owner() const { return owner_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  double Interval() const { return interval_ms_; }
  void SetInterval(double interval_ms);

  // The handler, set by the owning form (usually to one of its TimerN_Timer methods).
  std::function<void()> Tick;

 private:
  friend class WindowSystem;

  // The real period: the interval, but never below the timer resolution.
  std::int64_t PeriodMicros() const;
  void Schedule(std::int64_t from_micros);

  Form& owner_;
  std::string name_;
  double interval_ms_;
  bool enabled_ = false;
  std::int64_t due_micros_ = 0;
  std::uint64_t creation_order_ = 0;
  std::uint64_t schedule_count_ = 0;  // grows whenever the count restarts
};
