// The recorder: a run played on a loop that wakes late and runs slow
// handlers, as a busy machine's does, is written down so that the simulator,
// on its exact virtual clock, plays the same run again with no drift.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/BuildVersion.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "replay/Recorder.h"
#include "replay/StateReport.h"
#include "tests/replay/BusyRun.h"
#include "tools/sim/Simulator.h"

namespace {

// The battle: walking both ways with a key tapped between two input ticks,
// a shot between two timers due at the same instant, firing while the pointer leaves for the shop's window, the shop opened,
// clicked, closed by its frame, and the battle lost; then the end screen.
std::vector<Act> Battle(BusyRun& run, std::int64_t pause_at = -1, std::int64_t pause_for = 0) {
  const std::int64_t ms = 1000;
  std::vector<Act> acts = {
      {1000 * ms, [&] { run.Click("Form1", "Picture2"); }},
      {1600 * ms, [&] { run.Click("Form2", "Picture3"); }},
      // The battle shows about 3 s later.
      {5000 * ms, [&] { run.backend.SetKey('A', true); }},
      {6500 * ms, [&] { run.backend.SetKey('A', false); }},
      {6501 * ms, [&] { run.backend.SetKey('D', true); }},
      {6502 * ms, [&] { run.backend.SetKey('D', false); }},  // seen by no input tick, most likely
      {6600 * ms, [&] { run.backend.SetKey('D', true); }},
      {8000 * ms, [&] { run.backend.SetKey('D', false); }},
      {7000 * ms, [&] { run.Mouse("Form5", MouseAction::Move, 720, 300); }, true},
      {7001 * ms, [&] { run.Mouse("Form5", MouseAction::Down, 720, 300); }, true},
      {7002 * ms, [&] { run.Mouse("Form5", MouseAction::Up, 720, 300); }, true},
      {8100 * ms, [&] { run.Mouse("Form5", MouseAction::Move, 700, 300); }},
      {8200 * ms, [&] { run.Mouse("Form5", MouseAction::Down, 700, 300); }},
      {8400 * ms, [&] { run.Mouse("Form5", MouseAction::Move, 650, 310); }},
      {8900 * ms, [&] { run.Mouse("Form5", MouseAction::Up, 650, 310); }},
      {9000 * ms, [&] { run.backend.SetKey('E', true); }},
      {9200 * ms, [&] { run.backend.SetKey('E', false); }},
      // Firing on the battle, the pointer goes over the shop and the button
      // is let go there: the battle keeps the events, in its own coordinates
      // through the windows' real places.
      {9500 * ms, [&] { run.Mouse("Form5", MouseAction::Down, 600, 300); }},
      {9700 * ms, [&] { run.Mouse("Form9", MouseAction::Move, 40, 50); }},
      {9900 * ms, [&] { run.Mouse("Form9", MouseAction::Up, 40, 50); }},
      {10200 * ms, [&] { run.Click("Form9", "Label10"); }},
      {10500 * ms, [&] {
         if (Form* shop = run.windows.FindSlot("Form9")->GetForm()) run.windows.DispatchFrameClose(*shop);
       }},
      {40000 * ms, [&] { run.Click("Form10", "Picture1"); }},
  };
  if (pause_at >= 0) {
    // P, and P again when `pause_for` of the player's time has passed.
    acts.push_back({pause_at, [&run, pause_for] {
                      run.windows.DispatchKeyPress('P');
                      run.backend.wall += pause_for;
                      run.backend.stood += pause_for;
                      run.windows.DispatchKeyPress('P');
                    }});
  }
  std::stable_sort(acts.begin(), acts.end(), [](const Act& a, const Act& b) { return a.at < b.at; });
  return acts;
}

struct Replayed {
  int status;
  std::string errors;
  std::vector<StateItem> state;
};

Replayed Replay(const std::string& replay) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  const int status = simulator.RunScript(replay, errors);
  return {status, errors.str(), ReportState(simulator.game())};
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RecorderTest, ABusyRunReplaysWithNoDrift) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    BusyRun run(seed);
    run.Play(Battle(run), 60000000);
    ASSERT_TRUE(run.windows.Ended());
    const std::string& replay = run.replay;
    // The run held what the recording must carry.
    EXPECT_TRUE(Holds(replay, "\nskip Form5.Timer2 ")) << "no merged input tick";
    EXPECT_TRUE(Holds(replay, "\nticks Form")) << "no event between two ticks of one instant";
    EXPECT_TRUE(Holds(replay, "\nmouse move 469 -45\n"));  // (40, 50) on the moved shop
    EXPECT_TRUE(Holds(replay, "\nclose Form9\n"));
    EXPECT_TRUE(Holds(replay, "\nkey down D\n"));
    EXPECT_TRUE(Holds(replay, "\nmouse up Form10 "));

    const Replayed replayed = Replay(replay);
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_EQ(replayed.errors, "");
    const std::vector<StateItem> played = ReportState(run.game);
    ASSERT_EQ(replayed.state.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i)
      EXPECT_EQ(replayed.state[i].value, played[i].value) << played[i].name;
  }
}

// The loop comes late to an instant at which the damage tick and another
// tick are both due: the other tick runs long (its next tick is merged, so
// the recording stands between two ticks of that instant), the damage tick
// runs on the hover flags as they were, and only then does the pointer move
// onto the Thug. The replay must move it after the damage tick too, or the
// Thug takes a hit the played run never dealt.
TEST(RecorderTest, AMoveAfterEveryTickOfAnInstantComesAfterThemInTheReplay) {
  BusyRun run(1);
  constexpr std::int64_t kDamageTickMicros = 100000;
  std::int64_t damage_phase = -1;  // an instant of the damage tick, once seen
  bool slow = false;
  run.windows.SetHandlerObserver([&](const Form& form, const std::string& handler) {
    if (form.Name() != "Form5") return;
    const std::int64_t now = run.windows.NowMicros();
    if (handler == "Timer6_Timer") damage_phase = now;
    else if (slow && damage_phase >= 0 && (now - damage_phase) % kDamageTickMicros == 0)
      run.backend.wall += kDamageTickMicros;
  });
  const auto fire_until = [&](std::int64_t micros) {
    while (!run.windows.Ended() && run.windows.NextDueMicros() <= micros) {
      run.backend.wall = std::max(run.backend.wall, run.windows.NextDueMicros());
      run.windows.FireNextDueTimer();
    }
    run.backend.wall = std::max(run.backend.wall, micros);
  };
  run.windows.Begin([&] { run.game.Start(); });
  fire_until(1000000);
  run.Click("Form1", "Picture2");
  fire_until(1600000);
  run.Click("Form2", "Picture3");
  fire_until(6000000);
  ASSERT_TRUE(run.windows.FindSlot("Form5")->Visible());
  // Walking keeps the clip loaded while the button is held on the sewer's
  // empty top right.
  run.backend.SetKey('A', true);
  run.Mouse("Form5", MouseAction::Move, 990, 5);
  run.Mouse("Form5", MouseAction::Down, 990, 5);
  ASSERT_EQ(run.game.state.MouseHeld, 1);

  const Timer* damage_tick = run.windows.FindSlot("Form5")->GetForm()->FindTimer("Timer6");
  slow = true;
  bool moved = false;
  while (!moved && run.windows.NowMicros() < 20000000) {
    const std::int64_t due = run.windows.NextDueMicros();
    run.backend.wall = std::max(run.backend.wall, due);
    if (run.windows.FireNextDueTimer() == damage_tick || run.windows.NextDueMicros() != due) continue;
    // A tick ran long at an instant that still has ticks to come: the loop
    // fires them all, the damage tick among them, then the move comes.
    bool damage_ran = false;
    while (run.windows.NextDueMicros() == due) damage_ran |= run.windows.FireNextDueTimer() == damage_tick;
    const GameState& s = run.game.state;
    if (!damage_ran || s.ThugState != 1) continue;
    ASSERT_EQ(s.ThugHovered, 0);
    run.Mouse("Form5", MouseAction::Move, s.ThugX + 40, s.ThugY + 60);
    moved = s.ThugHovered == 1;
  }
  ASSERT_TRUE(moved) << "no tick ran long at an instant of the damage tick";
  slow = false;
  fire_until(run.windows.NowMicros() + 2000000);
  const std::vector<StateItem> played = ReportState(run.game);
  run.windows.End();
  ASSERT_TRUE(Holds(run.replay, "\nskip Form5.")) << run.replay;

  const Replayed replayed = Replay(run.replay);
  EXPECT_EQ(replayed.status, 0) << replayed.errors;
  ASSERT_EQ(replayed.state.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(replayed.state[i].value, played[i].value) << played[i].name;
}

// The program stands still for seconds (a loaded machine, or stopped from
// the terminal and continued): on the intro, where no timer is due for 17 s,
// in the battle, whose ticks are merged, and on the end screen. The replay
// still states the state every second, so the simulator takes it.
TEST(RecorderTest, AStalledLoopIsRecordedAsAReplayTheSimulatorTakes) {
  BusyRun run(4);
  std::vector<Act> acts = Battle(run);
  for (const auto& [at, stall] : {std::pair{500000, 2500000}, {7500000, 4000000}, {30000000, 3000000}})
    acts.push_back({at, [&run, stall] { run.backend.wall += stall; }});
  std::stable_sort(acts.begin(), acts.end(), [](const Act& a, const Act& b) { return a.at < b.at; });
  run.Play(acts, 70000000);
  ASSERT_TRUE(run.windows.Ended());
  const Replayed replayed = Replay(run.replay);
  EXPECT_EQ(replayed.status, 0) << replayed.errors;
  EXPECT_EQ(replayed.errors, "");
  const std::vector<StateItem> played = ReportState(run.game);
  ASSERT_EQ(replayed.state.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(replayed.state[i].value, played[i].value) << played[i].name;
}

TEST(RecorderTest, WithoutItsSkipLinesTheReplayDrifts) {
  BusyRun run(2);
  run.Play(Battle(run), 60000000);
  std::string cut;
  std::istringstream lines(run.replay);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("skip ", 0) != 0) cut += line + "\n";
  const Replayed replayed = Replay(cut);
  EXPECT_EQ(replayed.status, 3);
  EXPECT_TRUE(Holds(replayed.errors, ": drift: ")) << replayed.errors;
}

TEST(RecorderTest, APauseLeavesNoTrace) {
  // The same inputs at the same moments of game time, on the same busy loop.
  BusyRun plain(7), paused(7);
  plain.Play(Battle(plain), 60000000);
  paused.Play(Battle(paused, 6800000, 5000000), 65000000);
  EXPECT_EQ(paused.replay, plain.replay);
}

TEST(RecorderTest, AFailingSinkStopsTheRecordingNotTheGame) {
  BusyRun run(1);
  int writes = 0;
  Recorder failing(run.game, [&](std::string_view) { return ++writes < 3; }, BuildVersion(),
                   "2026-12-13T12:00:00Z");
  run.windows.SetJournal(&failing);
  run.Play(Battle(run), 60000000);
  EXPECT_TRUE(run.windows.Ended());
  EXPECT_FALSE(failing.Writing());
  EXPECT_EQ(writes, 3);  // nothing is offered once a write failed
  run.windows.SetJournal(nullptr);
}

}  // namespace
