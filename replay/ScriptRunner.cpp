/*
 * Runs a brennok-sim script line by line against the Game, moving virtual time and sending input
 * through the ScriptDriver. A script whose first bytes are the replay header is run twice. The
 * first pass has checking_ set: it parses every line, checks field names and advances only the
 * script's own clock, then the reader is rewound to the bytes that pass read. The second pass
 * plays it. Exit statuses are 0 for success, 1 when the script cannot be read, 2 for a bad line
 * and 3 for drift, meaning the game no longer matches the recording. In a replay, game time
 * between expect lines is capped by kMaxGameMsWithoutExpect.
 */
#include "replay/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "battle/Form5.h"
#include "game/BuildVersion.h"
#include "game/Game.h"
#include "platform/ScriptDriver.h"
#include "platform/Timer.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptWords.h"
#include "replay/StateReport.h"

namespace {

// The longest stretch of virtual time Ticks waits for its timer before it gives up.
constexpr std::int64_t kTicksGiveUpMicros = 3600LL * 1000 * 1000;  // one virtual hour
constexpr std::int64_t kClockLimitMicros = static_cast<std::int64_t>(ScriptRunner::kClockLimitMs) * 1000;
constexpr std::int64_t kMaxGameMicrosWithoutExpect =
    static_cast<std::int64_t>(ScriptRunner::kMaxGameMsWithoutExpect) * 1000;

// What a replay may hold besides comments: what the recorder writes.
bool IsReplayCommand(std::string_view command) {
  for (std::string_view allowed : {"start", "wait", "ticks", "skip", "key", "mouse", "close", "expect"})
    if (command == allowed) return true;
  return false;
}

// Splits on spaces, tabs and carriage returns, so a line ending in CRLF reads as if it ended in
// LF. For example, "wait  20\r" gives the two words "wait" and "20".
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A number from `low` to `high`.
double Number(std::string_view text, std::string_view what, double low, double high) {
  double value = 0;
  // The whole text must parse, with no sign prefix and no spaces. "inf" and "nan" parse but fail
  // the isfinite test. Both ends of the range are allowed.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    throw ScriptError(std::string(what) + " is not a number: " + std::string(text));
  if (value < low || value > high)
    throw ScriptError(std::string(what) + " must be from " + ShortestNumber(low) + " to " + ShortestNumber(high) +
                      ": " + std::string(text));
  return value;
}

// A whole number from `low` to `high`.
long long WholeNumber(std::string_view text, std::string_view what, long long low, long long high) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An out-of-range value gets the range message and any malformed text gets the format message.
  // So "1.5" is reported as not a whole number, and a twenty-digit number as out of range.
  if (error == std::errc::result_out_of_range ||
      (error == std::errc{} && end == text.data() + text.size() && (value < low || value > high)))
    throw ScriptError(std::string(what) + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
                      ": " + std::string(text));
  if (error != std::errc{} || end != text.data() + text.size())
    throw ScriptError(std::string(what) + " is not a whole number: " + std::string(text));
  return value;
}

// The first character of a line that a script may not hold (a control
// character other than a tab or a carriage return), or none.
std::optional<unsigned char> ForbiddenCharacter(std::string_view line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab and carriage return are allowed because Words treats them as separators. DEL (0x7F) is
    // refused along with the C0 control characters.
    if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F) return byte;
  }
  return std::nullopt;
}

void NeedWords(const std::vector<std::string_view>& words, std::size_t count, std::string_view usage) {
  if (words.size() != count) throw ScriptError("usage: " + std::string(usage));
}

// Whether a reported value is the one a script wrote: numbers as numbers
// (420 is 420.0), anything else word for word.
bool SameValue(std::string_view reported, std::string_view written) {
  // Numeric text is compared as numbers, so "420" matches "420.0" and "-0" matches "0". Two NaN
  // spellings also count as equal, which plain == would not give.
  if (reported == written) return true;
  double a = 0, b = 0;
  const auto [a_end, a_error] = std::from_chars(reported.data(), reported.data() + reported.size(), a);
  const auto [b_end, b_error] = std::from_chars(written.data(), written.data() + written.size(), b);
  return a_error == std::errc{} && b_error == std::errc{} && a_end == reported.data() + reported.size() &&
         b_end == written.data() + written.size() && (a == b || (std::isnan(a) && std::isnan(b)));
}

}  // namespace

// Both the script clock and the time of the last expect begin at the window system's current time,
// so the first stretch without an expect is measured from here.
ScriptRunner::ScriptRunner(Game& game, ScriptDriver& driver, std::string program)
    : game_(game),
      driver_(driver),
      program_(std::move(program)),
      script_micros_(game.windows.NowMicros()),
      expect_micros_(script_micros_) {}

ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::Ended() const { return game_.windows.Ended(); }

int ScriptRunner::RunScript(std::string_view script, std::ostream& errors) {
  std::string whole(script);
  // A missing final line end is added, so a last line in text held in memory runs instead of being
  // reported as broken off.
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  ScriptReader reader = ScriptReader::FromText(whole);
  return RunScript(reader, errors);
}

int ScriptRunner::RunScript(ScriptReader& script, std::ostream& errors) {
  if (Ended()) return 0;  // nothing can happen any more: read nothing
  // Peek reads no further than the header length or the first line end, so a script typed line by
  // line is not held up by this test.
  if (script.Peek(kReplayHeader.size()) == kReplayHeader) return RunReplay(script, errors);
  return RunLines(script, errors);
}

int ScriptRunner::RunReplay(ScriptReader& script, std::ostream& errors) {
  if (Ended()) return 0;
  // The check pass uses up the reader, and only a rewindable source can be read a second time.
  if (!script.Rewindable()) {
    errors << Printable(program_ + ": cannot read " + script.Name() +
                        ": a replay is checked whole before it runs, so it must be a file, not a pipe")
           << "\n";
    return 1;
  }
  replay_ = true;
  int status = CheckReplay(script, errors);
  if (status == 0) {
    // Offset is the number of bytes the check pass read, so the run pass sees exactly what was
    // checked and ignores anything appended to the file since.
    script.Rewind(script.Offset());
    status = RunLines(script, errors);
  }
  replay_ = false;
  return status;
}

int ScriptRunner::CheckReplay(ScriptReader& script, std::ostream& errors) {
  // The check pass advances these values (Wait moves script_micros_ and start sets started_)
  // without touching the game. They are saved here and restored afterwards so the run pass starts
  // from the same place. The driver is told first how much script time the replay covers.
  const std::int64_t micros = script_micros_, expect_micros = expect_micros_;
  const bool started = started_;
  checking_ = true;
  const int status = RunLines(script, errors);
  checking_ = false;
  if (status == 0) driver_.ReplayChecked(script_micros_);
  script_micros_ = micros;
  expect_micros_ = expect_micros;
  started_ = started;
  return status;
}

int ScriptRunner::RunLines(ScriptReader& script, std::ostream& errors) {
  const auto fail = [&](std::size_t number, const std::string& reason) {
    // Pending output is flushed before the error message, so the message follows everything the
    // script already produced.
    Flush();
    errors << Printable("line " + std::to_string(number) + ": " + reason) << "\n";
    return 2;
  };
  std::string line;
  for (std::size_t number = 1;; ++number) {
    switch (script.Next(line)) {
      case ScriptReader::Result::kLine:
        break;
      case ScriptReader::Result::kEnd:
        // A script made only of comments or blank lines ends here with a failure and status 2.
        if (!started_) return fail(number, "the script ends before 'start battle' or 'start intro'");
        Flush();
        return 0;
      case ScriptReader::Result::kTooLong:
        return fail(number, "the line is longer than " + std::to_string(ScriptReader::kMaxLineLength) +
                                " characters");
      case ScriptReader::Result::kNoLineEnd:
        return fail(number, "the script breaks off in this line (it has no line end)");
      case ScriptReader::Result::kReadError:
        Flush();
        errors << Printable(program_ + ": cannot read " + script.Name() + ": " + script.Error()) << "\n";
        return 1;
    }
    // Offset counts the bytes handed out so far, so an endless or oversized replay stops at this
    // cap instead of running on.
    if (replay_ && script.Offset() > kMaxReplayBytes)
      return fail(number, "the replay goes on past " + std::to_string(kMaxReplayBytes >> 20) +
                              " MiB, longer than any recording");
    if (const std::optional<unsigned char> byte = ForbiddenCharacter(line)) {
      // Prints the byte as two lowercase hex digits; a bell character, for example, shows as
      // "0x07".
      static const char* hex = "0123456789abcdef";
      return fail(number, std::string("the line holds the control character 0x") + hex[*byte >> 4] +
                              hex[*byte & 0xF]);
    }
    // The build line is looked for only before start and only in the run pass, so the warning is
    // printed at most once.
    if (!started_ && !checking_) CheckBuild(line, errors);
    try {
      Run(line);
    } catch (const ScriptDrift& drift) {
      // The message is printed as for any failed line, but the return value is 3, so drift can be
      // told apart from a malformed script.
      fail(number, drift.what());
      return 3;
    } catch (const ScriptError& error) {
      return fail(number, error.what());
    }
    if (Ended()) {
      // The program is over: nothing further can happen in it.
      ProgramEnded();
      Flush();
      return 0;
    }
  }
}

void ScriptRunner::Run(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // Blank lines and lines whose first word starts with '#' do nothing, and neither counts as a
  // command.
  if (words.empty() || words[0].front() == '#') return;
  const std::string_view command = words[0];
  if (Ended()) throw ScriptError("the program has ended");
  if (replay_ && !IsReplayCommand(command))
    throw ScriptError("a replay holds only start, wait, ticks, skip, key, mouse, close and expect, not " +
                      std::string(command));

  if (command == "start") {
    NeedWords(words, 2, "start battle | start intro");
    Start(words[1]);
    return;
  }
  // Every command below needs the game to be showing something, so start has to come first.
  if (!started_) throw ScriptError("the script must begin with 'start battle' or 'start intro'");

  if (command == "wait") {
    NeedWords(words, 2, "wait MS");
    Wait(words[1]);
  } else if (command == "ticks") {
    NeedWords(words, 3, "ticks FORM.TIMER N");
    // ticks accepts 0 and so does nothing; skip needs at least 1.
    Ticks(words[1], WholeNumber(words[2], "N", 0, kMaxTicks));
  } else if (command == "skip") {
    NeedWords(words, 3, "skip FORM.TIMER N");
    Skip(words[1], WholeNumber(words[2], "N", 1, kMaxTicks));
  } else if (command == "expect") {
    Expect(words);
  } else if (command == "key") {
    Key(words);
  } else if (command == "mouse") {
    Mouse(words);
  } else if (command == "move" || command == "click") {
    NeedWords(words, 3, std::string(command) + " FORM CONTROL");
    ControlEvent(command, words[1], words[2]);
  } else if (command == "close") {
    NeedWords(words, 2, "close FORM");
    Close(words[1]);
  } else if (command == "set") {
    NeedWords(words, 3, "set FIELD VALUE | set clip W");
    Set(words[1], words[2]);
  } else if (!RunCommand(words)) {
    throw ScriptError("unknown command " + std::string(command));
  }
}

bool ScriptRunner::RunCommand(const std::vector<std::string_view>&) { return false; }

void ScriptRunner::Start(std::string_view what) {
  if (started_) throw ScriptError("the game has already started");
  if (what != "battle" && what != "intro") throw ScriptError("start takes 'battle' or 'intro'");
  started_ = true;
  // The check pass only marks the game as started, without showing any form.
  if (checking_) return;
  if (what == "battle")
    game_.Form5.Show();
  else
    game_.Start();
}

FormSlotBase& ScriptRunner::SlotNamed(std::string_view name) const {
  FormSlotBase* slot = game_.windows.FindSlot(std::string(name));
  if (!slot) throw ScriptError("unknown form " + std::string(name));
  return *slot;
}

void ScriptRunner::Wait(std::string_view ms_text) {
  const double ms = Number(ms_text, "MS", 0, kMaxWaitMs);
  // Fractional milliseconds are rounded to whole microseconds; "16.6667" becomes 16667 µs. The
  // clock limit and the expect deadline are both checked before any time passes, so a rejected
  // wait moves nothing.
  const std::int64_t end = script_micros_ + std::llround(ms * 1000.0);
  if (end > kClockLimitMicros)
    throw ScriptError("the virtual clock stops at " + ShortestNumber(kClockLimitMs) + " ms");
  NeedExpectBy(end);
  if (!checking_) driver_.AdvanceTo(game_.windows, end);
  script_micros_ = end;
}

void ScriptRunner::NeedExpectBy(std::int64_t end_micros) const {
  // Only in a replay: the stretch is measured from the script time of the last expect line.
  if (replay_ && end_micros - expect_micros_ > kMaxGameMicrosWithoutExpect)
    throw ScriptError("more than " + ShortestNumber(kMaxGameMsWithoutExpect) +
                      " ms of game time would pass without an expect line");
}

void ScriptRunner::Ticks(std::string_view timer_name, long long count) {
  const std::size_t dot = timer_name.find('.');
  if (dot == std::string_view::npos) throw ScriptError("ticks takes FORM.TIMER, e.g. Form5.Timer2");
  // The form name is checked in both passes, but the timer name only while running, because the
  // form may not be loaded during the check.
  FormSlotBase& slot = SlotNamed(timer_name.substr(0, dot));
  if (checking_) return;  // the time it takes shows only as it runs
  const std::string name(timer_name.substr(dot + 1));
  // The search stops at the earliest of one virtual hour, the clock limit and, in a replay, the
  // expect deadline. If the deadline is what stopped it, the NeedExpectBy call below reports it as
  // such, not as a missing timer.
  std::int64_t give_up = std::min(script_micros_ + kTicksGiveUpMicros, kClockLimitMicros);
  if (replay_) give_up = std::min(give_up, expect_micros_ + kMaxGameMicrosWithoutExpect);
  // Each Step fires whichever timer is due next, and only ticks of the named timer count. The form
  // and timer are looked up again on each pass because a handler may unload the form.
  for (long long fired = 0; fired < count && !Ended();) {
    Form* form = slot.GetForm();
    if (!form) throw ScriptError(slot.Name() + " is not loaded");
    const Timer* timer = form->FindTimer(name);
    if (!timer) throw ScriptError("unknown timer " + std::string(timer_name));
    // Read before Step, because afterwards the next due time belongs to a later tick. The script
    // clock moves to the instant this tick was due.
    const std::int64_t due = game_.windows.NextDueMicros();  // the instant of the timer Step fires
    const Timer* ticked = driver_.Step(game_.windows, give_up);
    if (ticked) script_micros_ = due;
    // The program ended during the wait, which is not an error: RunLines sees Ended() and stops.
    if (!ticked && Ended()) return;
    if (!ticked && replay_) NeedExpectBy(give_up + 1);
    if (!ticked)
      throw ScriptError(std::string(timer_name) + " fired only " + std::to_string(fired) + " of " +
                        std::to_string(count) + " times (no timer due within an hour)");
    if (ticked == timer) ++fired;
  }
}

void ScriptRunner::Skip(std::string_view timer_name, long long count) {
  const std::size_t dot = timer_name.find('.');
  if (dot == std::string_view::npos) throw ScriptError("skip takes FORM.TIMER, e.g. Form5.Timer2");
  FormSlotBase& slot = SlotNamed(timer_name.substr(0, dot));
  if (checking_) return;
  Form* form = slot.GetForm();
  const Timer* timer = form ? form->FindTimer(std::string(timer_name.substr(dot + 1))) : nullptr;
  if (form && !timer) throw ScriptError("unknown timer " + std::string(timer_name));
  // A timer of a form that is not loaded is not running either.
  if (!timer || !game_.windows.SkipTicks(*timer, count))
    throw ScriptDrift("drift: " + std::string(timer_name) + " is not running, the recording says it is");
}

void ScriptRunner::Expect(const std::vector<std::string_view>& words) {
  // Words after "expect" must come in name-value pairs: "expect a 1 b 2" has five words, and any
  // even count is refused.
  if (words.size() < 3 || words.size() % 2 == 0) throw ScriptError("usage: expect FIELD VALUE [FIELD VALUE ...]");
  if (checking_) {
    // The field names are collected once, from one state report, and sorted so each check is a
    // binary search. The check pass compares only names, not values.
    if (state_names_.empty()) {
      for (StateItem& item : ReportState(game_)) state_names_.push_back(std::move(item.name));
      std::sort(state_names_.begin(), state_names_.end());
    }
    for (std::size_t i = 1; i < words.size(); i += 2)
      if (!std::binary_search(state_names_.begin(), state_names_.end(), words[i]))
        throw ScriptError("unknown field " + std::string(words[i]));
    expect_micros_ = script_micros_;
    return;
  }
  const std::vector<StateItem> state = ReportState(game_);
  std::vector<const StateItem*> items;
  // Every field is looked up before any value is compared, so a misspelt name is reported as a
  // script error even when an earlier field has drifted.
  for (std::size_t i = 1; i < words.size(); i += 2) {
    const auto item = std::find_if(state.begin(), state.end(), [&](const StateItem& s) { return s.name == words[i]; });
    if (item == state.end()) throw ScriptError("unknown field " + std::string(words[i]));
    items.push_back(&*item);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view recorded = words[2 * i + 2];
    if (!SameValue(items[i]->value, recorded))
      throw ScriptDrift("drift: " + items[i]->name + " is " + items[i]->value + ", the recording says " +
                        std::string(recorded));
  }
  // The time without an expect is counted again from this point.
  expect_micros_ = script_micros_;
}

void ScriptRunner::CheckBuild(std::string_view line, std::ostream& errors) {
  const std::vector<std::string_view> words = Words(line);
  // Only a comment of exactly three words, "# build VERSION", counts. A mismatch prints a warning
  // and the run goes on.
  if (build_checked_ || words.size() != 3 || words[0] != "#" || words[1] != "build") return;
  build_checked_ = true;
  if (words[2] != BuildVersion())
    errors << Printable(program_ + ": this replay was recorded by build " + std::string(words[2]) +
                        ", this is build " + BuildVersion() + ": it may drift")
           << "\n";
}

void ScriptRunner::Key(const std::vector<std::string_view>& words) {
  NeedWords(words, 3, "key down K | key up K");
  if (words[1] != script_words::kDown && words[1] != script_words::kUp)
    throw ScriptError("key takes 'down' or 'up'");
  const std::optional<int> key = script_words::KeyNamed(words[2]);
  if (!key) throw ScriptError("unknown key " + std::string(words[2]) + " (A, D, Q or E)");
  // Both passes check the words, but only the run pass changes the key state.
  if (!checking_) driver_.SetKey(*key, words[1] == script_words::kDown);
}

void ScriptRunner::PointAndDispatch(Form& form, MouseAction action, int button, double x, double y) {
  // The pointer is placed first, so handlers that read its position see where this event happened.
  driver_.PointerAt(form, x, y);
  game_.windows.DispatchMouse(form, action, button, x, y);
}

void ScriptRunner::Mouse(const std::vector<std::string_view>& words) {
  if (words.size() != 4 && words.size() != 5) throw ScriptError("usage: mouse move|down|up [FORM] X Y");
  const std::optional<MouseAction> named = script_words::MouseActionNamed(words[1]);
  if (!named) throw ScriptError("mouse takes move, down or up");
  const MouseAction action = *named;
  // With four words no form is named and the default mouse form is used. X and Y are always the
  // last two words.
  FormSlotBase& slot = SlotNamed(words.size() == 5 ? words[2] : script_words::kDefaultMouseForm);
  const double x = Number(words[words.size() - 2], "X", -kMaxPoint, kMaxPoint);
  const double y = Number(words[words.size() - 1], "Y", -kMaxPoint, kMaxPoint);
  if (checking_) return;
  // An event aimed at a form that is not loaded or not visible is dropped silently, as it would be
  // with no window there. Button 1 goes with down and up, 0 with a move.
  if (Form* form = slot.GetForm(); form && form->Visible())
    PointAndDispatch(*form, action, action == MouseAction::Move ? 0 : 1, x, y);
}

void ScriptRunner::ControlEvent(std::string_view verb, std::string_view form_name, std::string_view control_name) {
  FormSlotBase& slot = SlotNamed(form_name);
  Form* form = slot.GetForm();
  if (!form || !form->Visible()) return;
  Control* control = form->FindControl(std::string(control_name));
  if (!control) throw ScriptError("unknown control " + std::string(form_name) + "." + std::string(control_name));
  if (!control->Visible()) return;
  // The middle of the part of the control that lies inside the client area.
  const FormLayout& layout = form->Layout();
  // Clips the control to the client area and aims at the middle of what is left, rounded down. For
  // example, a control with left -10 and width 40 in a client 100 wide spans 0 to 30, giving x 15.
  // A control lying wholly outside the client area gets no event.
  const double left = std::max(control->Left(), 0.0);
  const double top = std::max(control->Top(), 0.0);
  const double right = std::min(control->Left() + control->Width(), double(layout.client_width));
  const double bottom = std::min(control->Top() + control->Height(), double(layout.client_height));
  if (left >= right || top >= bottom) return;
  const double x = std::floor((left + right) / 2), y = std::floor((top + bottom) / 2);
  PointAndDispatch(*form, MouseAction::Move, 0, x, y);
  // Visibility is checked again because the move's handlers may have hidden the form.
  if (verb == "click" && form->Visible()) {
    PointAndDispatch(*form, MouseAction::Down, 1, x, y);
    PointAndDispatch(*form, MouseAction::Up, 1, x, y);
  }
}

void ScriptRunner::Close(std::string_view form_name) {
  FormSlotBase& slot = SlotNamed(form_name);
  if (checking_) return;
  // As the frame's close button: only a window on the screen has one.
  if (Form* form = slot.GetForm(); form && form->Visible()) game_.windows.DispatchFrameClose(*form);
}

void ScriptRunner::Set(std::string_view field_name, std::string_view value) {
  if (field_name == "clip") {
    const double width = Number(value, "W", -kMaxFieldValue, kMaxFieldValue);
    // "clip" is not a state field: it sets the width of the battle form's Picture1, and does
    // nothing when that form is not loaded.
    if (::Form5* battle = game_.Form5.Get()) battle->Picture1.SetWidth(width);
    return;
  }
  const GameStateField* field = FieldNamed(field_name);
  if (!field) throw ScriptError("unknown field " + std::string(field_name));
  if (field->whole) {
    const double number = Number(value, field_name, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    // An integral field takes only integral numbers within the int32 range: "3.5" is refused, and
    // "3.0" is stored as 3.
    if (number != std::trunc(number)) throw ScriptError(std::string(field_name) + " takes a whole number");
    game_.state.*(field->whole) = static_cast<std::int32_t>(number);
  } else {
    // FieldNamed gives a pointer to member, and it is applied to the live game state.
    game_.state.*(field->real) = Number(value, field_name, -kMaxFieldValue, kMaxFieldValue);
  }
}
