// The timer rules every screen relies on, on the headless backend's virtual
// clock (and, for a handler that runs long, on a clock that moves inside it).
#include <gtest/gtest.h>

#include <limits>

#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  ClockForm& ShowClock() {
    clock.Show();
    return *clock.Get();
  }
  // Leaves only Timer3 of the clock form running (it starts disabled).
  ClockForm& ShowQuietClock() {
    ClockForm& form = ShowClock();
    form.Timer1.SetEnabled(false);
    form.Timer2.SetEnabled(false);
    return form;
  }
  void AdvanceTo(std::int64_t micros) { backend.AdvanceTo(windows, micros); }

  HeadlessBackend backend;
  WindowSystem windows{backend};
  EventLog log;
  FormSlot<ClockForm> clock{windows, "Clock",
                            [this] { return std::make_unique<ClockForm>(windows, "Clock", log); }};
  FormSlot<ClockForm> other{windows, "Other",
                            [this] { return std::make_unique<ClockForm>(windows, "Other", log); }};
};

struct FirstTickCase {
  double interval_ms;
  std::int64_t enable_at;
  std::int64_t advance_to;
  std::vector<std::int64_t> ticks;
};

TEST_F(TimerTest, FirstTickComesOneFullRealPeriodAfterSwitchingOn) {
  const FirstTickCase cases[] = {
      {50, 7000, 157000, {57000, 107000, 157000}},
      {2000, 500000, 4500000, {2500000, 4500000}},
      // Below the 15.625 ms resolution every interval runs at 15.625 ms.
      {3, 1000, 47875, {16625, 32250, 47875}},
      {1, 1000, 32250, {16625, 32250}},
      {15.6, 0, 31250, {15625, 31250}},
      {15.625, 0, 31250, {15625, 31250}},
      {15.7, 0, 31400, {15700, 31400}},
      // An interval of 0 never ticks.
      {0, 0, 5000000, {}},
  };
  for (const FirstTickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "interval " << c.interval_ms << " ms");
    ClockForm& form = ShowQuietClock();
    const std::int64_t start = backend.NowMicros();
    AdvanceTo(start + c.enable_at);
    form.Timer3.SetInterval(c.interval_ms);
    form.Timer3.SetEnabled(true);
    AdvanceTo(start + c.advance_to);
    std::vector<std::int64_t> expected;
    for (std::int64_t tick : c.ticks) expected.push_back(start + tick);
    EXPECT_EQ(TimesOf(log, "Clock.Timer3"), expected);
    EXPECT_EQ(form.Timer3.Interval(), c.interval_ms);
    clock.Unload();
    log.clear();
  }
}

TEST_F(TimerTest, SwitchingOnAgainAfterSwitchingOffCountsFromTheNewStart) {
  ClockForm& form = ShowQuietClock();
  form.Timer3.SetEnabled(true);  // due at 50 ms
  AdvanceTo(40000);
  form.Timer3.SetEnabled(false);
  AdvanceTo(45000);
  form.Timer3.SetEnabled(true);
  AdvanceTo(145000);
  EXPECT_EQ(TimesOf(log, "Clock.Timer3"), (std::vector<std::int64_t>{95000, 145000}));
}

TEST_F(TimerTest, SwitchingOnARunningTimerLeavesItsCountAlone) {
  // The input tick switches the reload timer on in every tick while the clip
  // is empty; the first reload tick still comes 50 ms after the first time.
  ClockForm& form = ShowClock();
  form.Timer1.SetEnabled(false);
  form.Timer2.Tick = [&form] { form.Timer3.SetEnabled(true); };
  AdvanceTo(120000);
  // Timer2 first ticks at 15.625 ms and switches Timer3 on; later input ticks
  // at 31.25, 46.875, 62.5 ms... change nothing.
  EXPECT_EQ(TimesOf(log, "Clock.Timer3"), (std::vector<std::int64_t>{65625, 115625}));
}

// Every instant from `first` on, `period` apart, up to and including `last`.
std::vector<std::int64_t> Every(std::int64_t first, std::int64_t period, std::int64_t last) {
  std::vector<std::int64_t> ticks;
  for (std::int64_t t = first; t <= last; t += period) ticks.push_back(t);
  return ticks;
}

struct RestartCase {
  std::string name;
  double first_interval;
  std::int64_t change_at;
  double new_interval;
  std::vector<std::int64_t> ticks;  // up to 5.2 s
};

TEST_F(TimerTest, SettingTheIntervalOfARunningTimerRestartsItsCount) {
  const RestartCase cases[] = {
      // Buying bombs while the fuse burns: the bomb explodes 400 ms later.
      {"shorter", 2000, 1500000, 400, Every(1900000, 400000, 5200000)},
      {"same value", 2000, 1500000, 2000, {3500000}},
      {"longer", 500, 1200000, 4000, {500000, 1000000, 5200000}},
      {"below resolution", 2000, 1000000, 3, Every(1015625, 15625, 5200000)},
  };
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockForm& form = ShowQuietClock();
    const std::int64_t start = backend.NowMicros();
    form.Timer3.SetInterval(c.first_interval);
    form.Timer3.SetEnabled(true);
    AdvanceTo(start + c.change_at);
    form.Timer3.SetInterval(c.new_interval);
    AdvanceTo(start + 5200000);
    std::vector<std::int64_t> expected;
    for (std::int64_t tick : c.ticks) expected.push_back(start + tick);
    EXPECT_EQ(TimesOf(log, "Clock.Timer3"), expected);
    clock.Unload();
    log.clear();
  }
}

TEST_F(TimerTest, SettingTheIntervalOfAStoppedTimerDoesNotStartIt) {
  ClockForm& form = ShowQuietClock();
  form.Timer3.SetInterval(400);
  AdvanceTo(1000000);
  EXPECT_FALSE(form.Timer3.Enabled());
  form.Timer3.SetEnabled(true);
  AdvanceTo(1800000);
  EXPECT_EQ(TimesOf(log, "Clock.Timer3"), (std::vector<std::int64_t>{1400000, 1800000}));
}

TEST_F(TimerTest, AHandlerThatChangesItsOwnTimerSetsItsNextTick) {
  // The wave-video timer: after its first tick it waits 4 s, and at the end
  // it sets 1 ms and switches itself off.
  ClockForm& form = ShowQuietClock();
  form.Timer3.SetInterval(500);
  int ticks = 0;
  form.Timer3.Tick = [&] {
    form.Record("Timer3");
    if (++ticks == 1) form.Timer3.SetInterval(4000);
    if (ticks == 2) {
      form.Timer3.SetInterval(1);
      form.Timer3.SetEnabled(false);
    }
  };
  form.Timer3.SetEnabled(true);
  AdvanceTo(20000000);
  EXPECT_EQ(TimesOf(log, "Clock.Timer3"), (std::vector<std::int64_t>{500000, 4500000}));
  EXPECT_EQ(form.Timer3.Interval(), 1);
  EXPECT_EQ(windows.NextDueMicros(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(TimerTest, TimersDueAtTheSameInstantFireInCreationOrder) {
  // Forms in the order they were loaded (not the order of their slots), and
  // within a form in declaration order (Timer3, Timer1, Timer2), not by name.
  other.Show();
  clock.Show();
  for (ClockForm* form : {other.Get(), clock.Get()}) {
    form->Timer2.SetInterval(90);
    form->Timer3.SetInterval(90);
    form->Timer3.SetEnabled(true);
  }
  log.clear();
  AdvanceTo(90000);
  const EventLog expected = {
      {"Other.Timer3", 90000}, {"Other.Timer1", 90000}, {"Other.Timer2", 90000},
      {"Clock.Timer3", 90000}, {"Clock.Timer1", 90000}, {"Clock.Timer2", 90000},
  };
  EXPECT_EQ(log, expected);
}

TEST_F(TimerTest, TimersOfAHiddenFormKeepRunning) {
  ClockForm& form = ShowClock();
  form.Timer2.SetEnabled(false);
  AdvanceTo(50000);
  clock.Hide();
  AdvanceTo(200000);
  EXPECT_FALSE(clock.Visible());
  EXPECT_EQ(TimesOf(log, "Clock.Timer1"), (std::vector<std::int64_t>{90000, 180000}));
}

TEST_F(TimerTest, UnloadStopsTheTimersAndTheNextShowStartsThemAfresh) {
  ShowClock().Timer2.SetEnabled(false);
  AdvanceTo(100000);
  clock.Unload();
  AdvanceTo(500000);
  EXPECT_EQ(TimesOf(log, "Clock.Timer1"), (std::vector<std::int64_t>{90000}));
  EXPECT_EQ(windows.NextDueMicros(), std::numeric_limits<std::int64_t>::max());

  ClockForm& again = ShowClock();
  EXPECT_FALSE(again.Timer3.Enabled());
  again.Timer2.SetEnabled(false);
  AdvanceTo(700000);
  EXPECT_EQ(TimesOf(log, "Clock.Form_Load"), (std::vector<std::int64_t>{0, 500000}));
  EXPECT_EQ(TimesOf(log, "Clock.Timer1"), (std::vector<std::int64_t>{90000, 590000, 680000}));
}

// A backend whose clock runs on while handlers work, like the wall clock: a
// handler moves it forward to play a slow handler.
class MovingClockBackend : public HeadlessBackend {
 public:
  std::int64_t NowMicros() const override { return now; }
  // The loop a real backend runs: sleep until the next timer is due, then
  // fire whatever is due.
  void RunUntil(WindowSystem& windows, std::int64_t end) {
    for (;;) {
      const std::int64_t due = windows.NextDueMicros();
      if (due > end) break;
      now = std::max(now, due);
      windows.FireDueTimers();
    }
  }
  std::int64_t now = 0;
};

TEST(TimerLateTest, TicksThatFellDueDuringALongHandlerFireOnceAfterIt) {
  MovingClockBackend backend;
  WindowSystem windows(backend);
  EventLog log;
  FormSlot<ClockForm> slot(windows, "Clock", [&] { return std::make_unique<ClockForm>(windows, "Clock", log); });
  slot.Show();
  ClockForm& form = *slot.Get();
  // The 90 ms frame tick takes 80 ms the first time; the 15.625 ms input
  // tick falls due five times meanwhile.
  bool slow = true;
  form.Timer1.Tick = [&] {
    form.Record("Timer1");
    if (slow) backend.now += 80000;
    slow = false;
  };
  backend.RunUntil(windows, 250000);

  // The frame tick keeps its beat.
  EXPECT_EQ(TimesOf(log, "Clock.Timer1"), (std::vector<std::int64_t>{90000, 180000}));
  // The input tick fires once, at 170 ms right after the slow handler; its
  // handler sees the instant of the tick it stands for, 93.75 ms. The four
  // ticks due before 170 ms after that one are merged into it: nothing is
  // made up, and it goes on at its own beat (171.875 ms is 11 x 15.625 ms).
  EXPECT_EQ(TimesOf(log, "Clock.Timer2"),
            (std::vector<std::int64_t>{15625, 31250, 46875, 62500, 78125, 93750, 171875, 187500, 203125,
                                       218750, 234375, 250000}));
}

}  // namespace
