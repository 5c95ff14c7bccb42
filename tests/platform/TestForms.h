// Small forms for the window-system tests: a few controls and timers whose
// handlers write what happened, with the virtual time, into a shared log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

// One entry per handler call: who ran ("Clock.Timer1") and when.
struct LogEntry {
  std::string what;
  std::int64_t micros = 0;
  bool operator==(const LogEntry&) const = default;
};
using EventLog = std::vector<LogEntry>;

// A form with three timers, declared out of name order so that a test can
// tell creation order from name order: Timer3 (50 ms, off), Timer1 (90 ms,
// on), Timer2 (3 ms, on).
class ClockForm : public Form {
 public:
  ClockForm(WindowSystem& windows, std::string name, EventLog& log)
      : Form(windows, FormLayout{name, name, 320, 200, {}, {}, nullptr, 0, {}}), log_(log) {
    for (Timer* timer : Timers()) timer->Tick = [this, timer] { Record(timer->Name()); };
  }

  void Form_Load() override {
    ++loads;
    Record("Form_Load");
  }

  void Record(const std::string& what) { log_.push_back({Name() + "." + what, Windows().NowMicros()}); }

  Timer Timer3{*this, "Timer3", 50, false};
  Timer Timer1{*this, "Timer1", 90, true};
  Timer Timer2{*this, "Timer2", 3, true};
  int loads = 0;

 private:
  EventLog& log_;
};

// The instants at which `what` ran, in order.
inline std::vector<std::int64_t> TimesOf(const EventLog& log, const std::string& what) {
  std::vector<std::int64_t> times;
  for (const LogEntry& entry : log)
    if (entry.what == what) times.push_back(entry.micros);
  return times;
}
