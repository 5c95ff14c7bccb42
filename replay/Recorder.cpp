#include "replay/Recorder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "game/Game.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "replay/ScriptWords.h"

namespace {

static_assert(std::is_trivially_copyable_v<GameState>, "a move's outcome copies the battle state as bytes");

// The longest `wait` the simulator takes: one virtual hour.
constexpr std::int64_t kLongestWaitMicros = 3600LL * 1000 * 1000;

// Microseconds as milliseconds, exactly: "15.625", "0.001", "1000".
std::string Milliseconds(std::int64_t micros) {
  std::string text = std::to_string(micros / 1000);
  if (const std::int64_t rest = micros % 1000; rest != 0) {
    std::string fraction = std::to_string(rest);
    fraction.insert(0, 3 - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

std::string TimerName(const Timer& timer) { return timer.Owner().Name() + "." + timer.Name(); }

}  // namespace

Recorder::Recorder(const Game& game, Sink sink, std::string build, std::string started_at)
    : game_(game), sink_(std::move(sink)), build_(std::move(build)), started_at_(std::move(started_at)) {}

Recorder::~Recorder() { Flush(); }

void Recorder::Starting(std::int64_t micros) {
  if (started_) return;
  started_ = true;
  Line("# brennok replay: this run as brennok-sim plays it again");
  Line("# build " + build_);
  Line("# recorded " + started_at_);
  Line("start intro");
  written_ = now_ = {micros, 0, 0, ""};
  last_expect_micros_ = micros;
  Flush();
  last_flush_micros_ = micros;
}

void Recorder::TimerFiring(std::int64_t due_micros) { ExpectWhileStill(due_micros); }

void Recorder::TimerFired(const Timer& timer, std::int64_t due_micros, std::int64_t merged_ticks) {
  if (!started_ || ended_) return;
  now_ = {due_micros, now_.ticks + 1, due_micros, TimerName(timer), game_.windows.NextDueMicros() <= due_micros};
  if (merged_ticks > 0) {
    MoveTo(now_);
    Line("skip " + now_.tick_timer + " " + std::to_string(merged_ticks));
  }
  if (due_micros - last_expect_micros_ >= kExpectEveryMicros) {
    MoveTo(now_);
    Expect(ReportState(game_), false);
    last_expect_micros_ = due_micros;
    Flush();
    last_flush_micros_ = due_micros;
  }
}

void Recorder::Idle(std::int64_t micros) {
  if (!started_ || ended_ || held_) return;
  ExpectWhileStill(micros);
  if (micros - last_expect_micros_ >= kExpectEveryMicros) {
    // No tick came for a second (the end screen has no timers): the state
    // is checked at this instant, after the ticks that came before it.
    now_.micros = micros;
    MoveTo(now_);
    Expect(ReportState(game_), false);
    last_expect_micros_ = micros;
  }
  if (micros - last_flush_micros_ >= kExpectEveryMicros) {
    Flush();
    last_flush_micros_ = micros;
  }
}

void Recorder::Pausing() {
  if (started_ && !ended_ && !held_) Flush();
}

void Recorder::MouseDispatched(const Form& form, MouseAction action, double x, double y, std::int64_t micros) {
  std::string line = "mouse " + std::string(script_words::MouseWord(action)) + " ";
  if (form.Name() != script_words::kDefaultMouseForm) line += form.Name() + " ";
  // A move never ends the program; a press or a click may.
  const bool move = action == MouseAction::Move;
  Hold(line + ShortestNumber(x) + " " + ShortestNumber(y), micros, !move, move);
}

void Recorder::FrameClosing(const Form& form, std::int64_t micros) {
  Hold("close " + form.Name(), micros, true, false);
}

void Recorder::Hold(std::string line, std::int64_t micros, bool may_end, bool move) {
  if (!started_ || ended_) return;
  ExpectWhileStill(micros);
  now_.micros = micros;
  held_ = Held{std::move(line), now_, false, move, std::nullopt};
  if (may_end) held_->state_before = ReportState(game_);
  if (move) TakeOutcome(before_move_);
}

void Recorder::InputHandled(bool instant_read) {
  if (!held_ || ended_) return;
  if (held_->move && !held_->placed && held_->place.micros - last_move_micros_ < kPointerEveryMicros) {
    // Replayed or not, this move leaves the run the same.
    TakeOutcome(after_move_);
    if (after_move_ == before_move_) {
      held_.reset();
      return;
    }
  }
  if (!held_->placed) PlaceHeld(instant_read);
  if (held_->move) last_move_micros_ = held_->place.micros;
  Line(std::move(held_->line));
  held_.reset();
}

void Recorder::TakeOutcome(Outcome& outcome) const {
  std::memcpy(outcome.state.data(), &game_.state, sizeof(GameState));
  outcome.forms.clear();
  for (const FormSlotBase* slot : game_.windows.Slots()) {
    const Form* form = slot->GetForm();
    outcome.forms.push_back(form ? form->PaintVersion() * 4 + (form->Visible() ? 2 : 0) + 1 : 0);
  }
}

void Recorder::PlaceHeld(bool at_its_instant) {
  const Place& place = held_->place;
  // An input whose handlers did not ask for the instant may run anywhere
  // between the same two ticks: right after the tick before it saves a
  // `wait`, unless that tick lies further back than a timer's resolution (a
  // screen whose timers are slow or off), where a watched replay would show
  // the input too early.
  const bool far_from_its_tick = place.micros - place.tick_micros > kPlacedWithinMicros;
  if (at_its_instant || far_from_its_tick)
    MoveTo(place);
  else if (written_.ticks != place.ticks)
    MoveTo({place.tick_micros, place.ticks, place.tick_micros, place.tick_timer, place.more_due_then});
  held_->placed = true;
}

void Recorder::KeySeen(int virtual_key, bool down) {
  const std::size_t index = script_words::kKeys.find(script_words::KeyWord(virtual_key));
  if (!started_ || ended_ || index == std::string_view::npos || keys_down_[index] == down) return;
  keys_down_[index] = down;
  // The key changed before the event being handled: an input's place, or
  // for a tick, the latest event's.
  if (held_)
    PlaceHeld(true);
  else
    MoveTo(now_);
  Line("key " + std::string(down ? script_words::kDown : script_words::kUp) + " " + script_words::kKeys[index]);
}

void Recorder::Ending() {
  if (!started_ || ended_) return;
  // The simulator reads nothing after the line that ends the program, so the
  // whole state is stated before it: for a click or a frame's close, the
  // state before that input.
  if (held_) {
    PlaceHeld(true);
    Expect(held_->state_before ? *held_->state_before : ReportState(game_), true);
    Line(std::move(held_->line));
    held_.reset();
  } else {
    MoveTo(now_);
    Expect(ReportState(game_), true);
  }
  ended_ = true;
  Flush();
  last_flush_micros_ = now_.micros;
}

void Recorder::MoveTo(const Place& place) {
  if (written_ == place) return;
  const bool right_after_a_tick = place.ticks > written_.ticks && place.micros == place.tick_micros;
  // The script may already stand at this instant, between two of its ticks:
  // a `wait` of nothing would fire none of the ticks still to come.
  const bool instant_begun = written_.micros == place.micros;
  if (right_after_a_tick && (place.more_due_then || instant_begun)) {
    // Right after a tick that other ticks of the same instant follow, or
    // the last of an instant already begun: wait to just before the
    // instant, then let the timers of the instant fire up to and including
    // that one.
    if (written_.micros < place.micros - 1) Wait(place.micros - 1);
    Line("ticks " + place.tick_timer + " 1");
    written_.micros = place.micros;
  } else {
    // After every tick due by its instant: waiting there fires just those.
    Wait(place.micros);
  }
  written_ = place;
}

void Recorder::Wait(std::int64_t micros) {
  while (written_.micros < micros) {
    const std::int64_t step = std::min(micros - written_.micros, kLongestWaitMicros);
    Line("wait " + Milliseconds(step));
    written_.micros += step;
  }
}

void Recorder::ExpectWhileStill(std::int64_t until) {
  // A loop that stood still for seconds (a loaded machine, the program
  // stopped and continued) comes back to a late tick or input: between the
  // latest event and it no handler ran and no timer was due in the replay
  // either (the late loop fired each due timer once and skipped the rest),
  // so the state then was the state now. Stating it every second keeps the
  // replay within the simulator's bound on game time between expect lines.
  if (!started_ || ended_ || held_) return;
  while (until - last_expect_micros_ > kExpectEveryMicros) {
    const std::int64_t at = std::max(last_expect_micros_ + kExpectEveryMicros, now_.micros);
    if (at >= until) break;
    now_.micros = at;
    MoveTo(now_);
    Expect(ReportState(game_), false);
    last_expect_micros_ = at;
  }
}

void Recorder::Expect(const std::vector<StateItem>& items, bool whole) {
  std::string line = "expect";
  bool any = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool changed = i >= expected_.size() || expected_[i].value != items[i].value;
    if (!whole && !changed) continue;
    line += " " + items[i].name + " " + items[i].value;
    any = true;
  }
  // Nothing changed: state one value all the same, so the check still runs.
  if (!any && !items.empty()) line += " " + items.front().name + " " + items.front().value;
  expected_ = items;
  Line(std::move(line));
}

void Recorder::Line(std::string line) {
  text_ += line;
  text_ += '\n';
}

void Recorder::Flush() {
  if (text_.empty()) return;
  if (writing_ && !sink_(text_)) writing_ = false;
  text_.clear();
}
