// Recorder: writes the run being played as a brennok-sim script, a replay.
//
// The window system tells it every event the game is handed (see
// platform/DispatchJournal.h); it writes each one at the place among the
// timer ticks where the game saw it, so the simulator, which fires every
// timer at its own due instant, makes the same choices:
// - a mouse event or a frame's close after `wait MS` up to its instant, or,
//   when it fell between two timers due at the same instant, after a `wait`
//   to just before that instant and `ticks FORM.TIMER 1` of the timer it
//   followed; when its handlers did not ask for the instant, right after the
//   tick before it, with no `wait` of its own;
// - a key change as the key-state query came to see it, before the tick that
//   asked;
// - `skip FORM.TIMER N` after a tick into which a late loop merged N more;
// - an `expect` of what changed at least once per second of game time, on
//   every screen (the loop's idle moments give it a place where no timer
//   ticks), and an `expect` of the whole state before the event that ends
//   the program.
// A pointer move whose handlers changed nothing (the battle state, the
// forms' presence and looks) costs no line, unless no move was written for
// kPointerEveryMicros: a replay stays small however fast the mouse reports,
// and a watched replay's pointer still follows the player's. An input is
// written within one timer resolution of its own instant.
// A pause stops game time and leaves no trace. Text goes to the sink in
// pieces of whole lines, at least once per second of game time, when the game
// pauses, and at the end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/GameState.h"
#include "platform/DispatchJournal.h"
#include "platform/Timer.h"
#include "replay/StateReport.h"

class Game;

class Recorder : public DispatchJournal {
 public:
  // Receives the replay's text; false when it could not be written, after
  // which nothing more is recorded.
  using Sink = std::function<bool(std::string_view text)>;

  // The header names the build that records (`build`, its version from the
  // source control) and when the run began (`started_at`, ISO 8601, UTC).
  Recorder(const Game& game, Sink sink, std::string build, std::string started_at);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Whether the sink took everything so far.
  bool Writing() const { return writing_; }

  void Starting(std::int64_t micros) override;
  void TimerFiring(std::int64_t due_micros) override;
  void TimerFired(const Timer& timer, std::int64_t due_micros, std::int64_t merged_ticks) override;
  void MouseDispatched(const Form& form, MouseAction action, double x, double y, std::int64_t micros) override;
  void FrameClosing(const Form& form, std::int64_t micros) override;
  void InputHandled(bool instant_read) override;
  void KeySeen(int virtual_key, bool down) override;
  void Idle(std::int64_t micros) override;
  void Pausing() override;
  void Ending() override;

  // Game time between two `expect` lines, at most.
  static constexpr std::int64_t kExpectEveryMicros = 1000000;
  // How far from its own instant an input is written, at most: one timer
  // resolution, the beat of the fastest timer.
  static constexpr std::int64_t kPlacedWithinMicros = Timer::kResolutionMicros;
  // Game time between two written pointer moves that changed nothing, at least.
  static constexpr std::int64_t kPointerEveryMicros = 20000;

 private:
  // A place in the run: an instant, after a number of timer ticks.
  struct Place {
    std::int64_t micros = 0;
    std::uint64_t ticks = 0;  // how many ticks came before
    std::int64_t tick_micros = 0;  // the instant of the last of them
    std::string tick_timer;        // its "FORM.TIMER"
    bool more_due_then = false;    // other timers were still due at that instant
    bool operator==(const Place&) const = default;
  };

  // Writes the lines that bring the simulator from where the script has
  // brought it to `place`.
  void MoveTo(const Place& place);
  void Wait(std::int64_t micros);
  // Nothing has happened since the latest event, up to `until`: states the
  // state at each second of that stretch that would otherwise pass without
  // an expect line.
  void ExpectWhileStill(std::int64_t until);
  void Line(std::string line);
  // What the handlers of an input may change that the rest of the run can
  // see: the battle state, and each form's presence and looks.
  struct Outcome {
    std::array<unsigned char, sizeof(GameState)> state{};
    std::vector<std::uint64_t> forms;
    bool operator==(const Outcome&) const = default;
  };
  void TakeOutcome(Outcome& outcome) const;
  // An input being handled: its line waits until its handlers are done.
  struct Held {
    std::string line;
    Place place;
    bool placed = false;  // the lines that bring the simulator to it are written
    bool move = false;
    std::optional<std::vector<StateItem>> state_before;  // for an input that may end the program
  };
  void Hold(std::string line, std::int64_t micros, bool may_end, bool move);
  // Writes the lines that bring the simulator to the held input: to its
  // instant, or when its handlers did not ask for it, just after the tick
  // before it.
  void PlaceHeld(bool at_its_instant);
  void Expect(const std::vector<StateItem>& items, bool whole);
  void Flush();

  const Game& game_;
  Sink sink_;
  std::string build_;
  std::string started_at_;
  bool writing_ = true;
  bool started_ = false;
  bool ended_ = false;
  std::string text_;      // lines not yet handed to the sink
  Place written_;         // where the script so far leaves the simulator
  Place now_;             // the place of the latest event
  std::int64_t last_expect_micros_ = 0;
  std::int64_t last_flush_micros_ = 0;
  std::int64_t last_move_micros_ = -kPointerEveryMicros;  // the latest move written
  Outcome before_move_, after_move_;
  std::vector<StateItem> expected_;  // the values the last expect lines stated
  std::optional<Held> held_;
  std::array<bool, 4> keys_down_{};  // the keys of script_words::kKeys as the game last saw them
};
