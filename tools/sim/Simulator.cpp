#include "tools/sim/Simulator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "assets/Pictures.h"
#include "battle/Form5.h"
#include "platform/Timer.h"
#include "screens/Form9.h"
#include "tools/sim/Json.h"
#include "tools/sim/ScriptReader.h"

namespace sim {
namespace {

constexpr std::int64_t kTicksGiveUpMicros = 3600LL * 1000 * 1000;  // one virtual hour
constexpr std::int64_t kClockLimitMicros = static_cast<std::int64_t>(Simulator::kClockLimitMs) * 1000;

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

// A number as a script writes it: in plain digits (1000000000, 15.625), the
// shortest text that reads back as the same number.
std::string ScriptNumber(double value) {
  if (!std::isfinite(value) || std::abs(value) >= 1e16) return JsonNumber(value);
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return error == std::errc{} ? std::string(buffer, end) : JsonNumber(value);
}

// A number from `low` to `high`.
double Number(std::string_view text, std::string_view what, double low, double high) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    throw ScriptError(std::string(what) + " is not a number: " + std::string(text));
  if (value < low || value > high)
    throw ScriptError(std::string(what) + " must be from " + ScriptNumber(low) + " to " + ScriptNumber(high) + ": " +
                      std::string(text));
  return value;
}

// A whole number from 0 to `high`.
long long WholeNumber(std::string_view text, std::string_view what, long long high) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range || (error == std::errc{} && end == text.data() + text.size() &&
                                                  (value < 0 || value > high)))
    throw ScriptError(std::string(what) + " must be from 0 to " + std::to_string(high) + ": " + std::string(text));
  if (error != std::errc{} || end != text.data() + text.size())
    throw ScriptError(std::string(what) + " is not a whole number: " + std::string(text));
  return value;
}

// The first character of a line that a script may not hold (a control
// character other than a tab or a carriage return), or none.
std::optional<unsigned char> ForbiddenCharacter(std::string_view line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F) return byte;
  }
  return std::nullopt;
}

void NeedWords(const std::vector<std::string_view>& words, std::size_t count, std::string_view usage) {
  if (words.size() != count) throw ScriptError("usage: " + std::string(usage));
}

const GameStateField* FieldNamed(std::string_view name) {
  for (const GameStateField& field : GameStateFields())
    if (name == field.name) return &field;
  return nullptr;
}

// The name of a hint banner shown in the hint box, as "Form11.PictureN".
std::string BannerName(const Picture* picture) {
  if (!picture) return "null";
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "Picture" + std::to_string(n);
    if (assets::Find("Form11", name) == picture) return JsonString("Form11." + name);
  }
  return JsonString("?");
}

}  // namespace

Simulator::Simulator(std::ostream& out, bool trace) : out_(out), trace_(trace) {
  game_ = std::make_unique<Game>(windows_, media_);
  if (trace_) {
    windows_.SetHandlerObserver([this](const Form& form, const std::string& handler) {
      out_ << "{\"t\":" << JsonNumber(NowMs()) << ",\"handler\":" << JsonString(form.Name() + "." + handler)
           << "}\n";
    });
    game_->blit_observer = [this](std::string_view mask, std::string_view sprite, int x, int y) {
      out_ << "{\"t\":" << JsonNumber(NowMs()) << ",\"blit\":[" << JsonString(mask) << "," << JsonString(sprite)
           << "," << x << "," << y << "]}\n";
    };
  }
}

Simulator::~Simulator() { windows_.SetHandlerObserver(nullptr); }

int Simulator::RunScript(std::string_view script, std::ostream& errors) {
  std::string whole(script);
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  ScriptReader reader = ScriptReader::FromText(whole);
  return RunScript(reader, errors);
}

int Simulator::RunScript(ScriptReader& script, std::ostream& errors) {
  const auto fail = [&](std::size_t number, const std::string& reason) {
    out_.flush();
    errors << "line " << number << ": " << reason << "\n";
    return 2;
  };
  if (Ended()) return 0;  // nothing can happen any more: read nothing
  std::string line;
  for (std::size_t number = 1;; ++number) {
    switch (script.Next(line)) {
      case ScriptReader::Result::kLine:
        break;
      case ScriptReader::Result::kEnd:
        if (!started_) return fail(number, "the script ends before 'start battle' or 'start intro'");
        out_.flush();
        return 0;
      case ScriptReader::Result::kTooLong:
        return fail(number, "the line is longer than " + std::to_string(ScriptReader::kMaxLineLength) +
                                " characters");
      case ScriptReader::Result::kNoLineEnd:
        return fail(number, "the script breaks off in this line (it has no line end)");
      case ScriptReader::Result::kReadError:
        out_.flush();
        errors << "brennok-sim: cannot read " << script.Name() << ": " << script.Error() << "\n";
        return 1;
    }
    if (const std::optional<unsigned char> byte = ForbiddenCharacter(line)) {
      static const char* hex = "0123456789abcdef";
      return fail(number, std::string("the line holds the control character 0x") + hex[*byte >> 4] +
                              hex[*byte & 0xF]);
    }
    try {
      Run(line);
    } catch (const ScriptError& error) {
      return fail(number, error.what());
    }
    if (Ended()) {
      // The program is over: nothing further can happen in it.
      out_ << "{\"t\":" << JsonNumber(NowMs()) << ",\"ended\":true}\n";
      out_.flush();
      return 0;
    }
  }
}

void Simulator::Run(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0].front() == '#') return;
  const std::string_view command = words[0];
  if (Ended()) throw ScriptError("the program has ended");

  if (command == "start") {
    NeedWords(words, 2, "start battle | start intro");
    Start(words[1]);
    return;
  }
  if (!started_) throw ScriptError("the script must begin with 'start battle' or 'start intro'");

  if (command == "wait") {
    NeedWords(words, 2, "wait MS");
    const double ms = Number(words[1], "MS", 0, kMaxWaitMs);
    const std::int64_t end = backend_.NowMicros() + std::llround(ms * 1000.0);
    if (end > kClockLimitMicros)
      throw ScriptError("the virtual clock stops at " + ScriptNumber(kClockLimitMs) + " ms");
    backend_.AdvanceTo(windows_, end);
  } else if (command == "ticks") {
    NeedWords(words, 3, "ticks FORM.TIMER N");
    Ticks(words[1], WholeNumber(words[2], "N", kMaxTicks));
  } else if (command == "key") {
    NeedWords(words, 3, "key down K | key up K");
    if (words[1] != "down" && words[1] != "up") throw ScriptError("key takes 'down' or 'up'");
    const std::string_view key = words[2];
    if (key.size() != 1 || std::string_view("ADQE").find(key[0]) == std::string_view::npos)
      throw ScriptError("unknown key " + std::string(key) + " (A, D, Q or E)");
    backend_.SetKey(key[0], words[1] == "down");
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
  } else if (command == "dump") {
    NeedWords(words, 1, "dump");
    Dump();
  } else if (command == "snap") {
    NeedWords(words, 3, "snap FORM FILE");
    Snap(words[1], words[2]);
  } else {
    throw ScriptError("unknown command " + std::string(command));
  }
}

void Simulator::Start(std::string_view what) {
  if (started_) throw ScriptError("the game has already started");
  if (what == "battle") {
    started_ = true;
    game_->Form5.Show();
  } else if (what == "intro") {
    started_ = true;
    game_->Start();
  } else {
    throw ScriptError("start takes 'battle' or 'intro'");
  }
}

FormSlotBase& Simulator::SlotNamed(std::string_view name) {
  FormSlotBase* slot = windows_.FindSlot(std::string(name));
  if (!slot) throw ScriptError("unknown form " + std::string(name));
  return *slot;
}

void Simulator::Ticks(std::string_view timer_name, long long count) {
  const std::size_t dot = timer_name.find('.');
  if (dot == std::string_view::npos) throw ScriptError("ticks takes FORM.TIMER, e.g. Form5.Timer2");
  FormSlotBase& slot = SlotNamed(timer_name.substr(0, dot));
  const std::string name(timer_name.substr(dot + 1));
  const std::int64_t give_up = std::min(backend_.NowMicros() + kTicksGiveUpMicros, kClockLimitMicros);
  for (long long fired = 0; fired < count && !Ended();) {
    Form* form = slot.GetForm();
    if (!form) throw ScriptError(slot.Name() + " is not loaded");
    const Timer* timer = form->FindTimer(name);
    if (!timer) throw ScriptError("unknown timer " + std::string(timer_name));
    const Timer* ticked = backend_.Step(windows_, give_up);
    if (!ticked && Ended()) return;
    if (!ticked)
      throw ScriptError(std::string(timer_name) + " fired only " + std::to_string(fired) + " of " +
                        std::to_string(count) + " times (no timer due within an hour)");
    if (ticked == timer) ++fired;
  }
}

void Simulator::Mouse(std::vector<std::string_view> words) {
  if (words.size() != 4 && words.size() != 5) throw ScriptError("usage: mouse move|down|up [FORM] X Y");
  const std::string_view verb = words[1];
  const MouseAction action = verb == "move"   ? MouseAction::Move
                             : verb == "down" ? MouseAction::Down
                             : verb == "up"   ? MouseAction::Up
                                              : throw ScriptError("mouse takes move, down or up");
  FormSlotBase& slot = SlotNamed(words.size() == 5 ? words[2] : "Form5");
  const double x = Number(words[words.size() - 2], "X", -kMaxPoint, kMaxPoint);
  const double y = Number(words[words.size() - 1], "Y", -kMaxPoint, kMaxPoint);
  if (Form* form = slot.GetForm(); form && form->Visible())
    windows_.DispatchMouse(*form, action, action == MouseAction::Move ? 0 : 1, x, y);
}

void Simulator::ControlEvent(std::string_view verb, std::string_view form_name, std::string_view control_name) {
  FormSlotBase& slot = SlotNamed(form_name);
  Form* form = slot.GetForm();
  if (!form || !form->Visible()) return;
  Control* control = form->FindControl(std::string(control_name));
  if (!control) throw ScriptError("unknown control " + std::string(form_name) + "." + std::string(control_name));
  if (!control->Visible()) return;
  // The middle of the part of the control that lies inside the client area.
  const FormLayout& layout = form->Layout();
  const double left = std::max(control->Left(), 0.0);
  const double top = std::max(control->Top(), 0.0);
  const double right = std::min(control->Left() + control->Width(), double(layout.client_width));
  const double bottom = std::min(control->Top() + control->Height(), double(layout.client_height));
  if (left >= right || top >= bottom) return;
  const double x = std::floor((left + right) / 2), y = std::floor((top + bottom) / 2);
  windows_.DispatchMouse(*form, MouseAction::Move, 0, x, y);
  if (verb == "click" && form->Visible()) {
    windows_.DispatchMouse(*form, MouseAction::Down, 1, x, y);
    windows_.DispatchMouse(*form, MouseAction::Up, 1, x, y);
  }
}

void Simulator::Close(std::string_view form_name) {
  // As the frame's close button: only a window on the screen has one.
  if (Form* form = SlotNamed(form_name).GetForm(); form && form->Visible()) windows_.DispatchFrameClose(*form);
}

void Simulator::Set(std::string_view field_name, std::string_view value) {
  if (field_name == "clip") {
    const double width = Number(value, "W", -kMaxFieldValue, kMaxFieldValue);
    if (::Form5* battle = game_->Form5.Get()) battle->Picture1.SetWidth(width);
    return;
  }
  const GameStateField* field = FieldNamed(field_name);
  if (!field) throw ScriptError("unknown field " + std::string(field_name));
  if (field->whole) {
    const double number = Number(value, field_name, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (number != std::trunc(number)) throw ScriptError(std::string(field_name) + " takes a whole number");
    game_->state.*(field->whole) = static_cast<std::int32_t>(number);
  } else {
    game_->state.*(field->real) = Number(value, field_name, -kMaxFieldValue, kMaxFieldValue);
  }
}

double Simulator::Field(std::string_view name) const {
  const GameStateField* field = FieldNamed(name);
  if (!field) throw ScriptError("unknown field " + std::string(name));
  return field->whole ? game_->state.*(field->whole) : game_->state.*(field->real);
}

void Simulator::Dump() {
  std::ostringstream json;
  json << "{\"t\":" << JsonNumber(NowMs()) << ",\"state\":{";
  bool first = true;
  for (const GameStateField& field : GameStateFields()) {
    json << (first ? "" : ",") << JsonString(field.name) << ":" << JsonNumber(Field(field.name));
    first = false;
  }
  json << "},\"forms\":{";
  first = true;
  for (const char* name : {"Form1", "Form2", "Form3", "Form5", "Form9", "Form10"}) {
    const FormSlotBase& slot = SlotNamed(name);
    json << (first ? "" : ",") << JsonString(name) << ":"
         << JsonString(!slot.Loaded() ? "unloaded" : slot.Visible() ? "visible" : "hidden");
    first = false;
  }
  json << "}";
  if (const ::Form5* battle = game_->Form5.Get()) {
    json << ",\"Form5\":{\"clip\":" << JsonNumber(battle->Picture1.Width())
         << ",\"Label1\":" << JsonString(battle->Label1.Caption())
         << ",\"Label3\":" << JsonString(battle->Label3.Caption()) << ",\"visible\":{"
         << "\"Image1\":" << JsonBool(battle->Image1.Visible())
         << ",\"Label3\":" << JsonBool(battle->Label3.Visible())
         << ",\"Picture2\":" << JsonBool(battle->Picture2.Visible())
         << ",\"Picture3\":" << JsonBool(battle->Picture3.Visible()) << "}"
         << ",\"Picture3\":" << BannerName(battle->Picture3.GetPicture()) << ",\"timers\":{";
    first = true;
    for (const Timer* timer : battle->Timers()) {
      json << (first ? "" : ",") << JsonString(timer->Name()) << ":[" << JsonBool(timer->Enabled()) << ","
           << JsonNumber(timer->Interval()) << "]";
      first = false;
    }
    json << "}}";
  }
  if (const Form* shop = game_->Form9.GetForm()) {
    json << ",\"Form9\":{";
    first = true;
    for (const char* name : {"Label1", "Label10", "Label11", "Label12", "Label13"}) {
      const Control* label = shop->FindControl(name);
      json << (first ? "" : ",") << JsonString(name) << ":" << (label ? JsonBool(label->Visible()) : "null");
      first = false;
    }
    json << "}";
  }
  json << ",\"media\":[";
  first = true;
  std::uint64_t dropped = 0;
  for (const std::string& call : media_.TakeCalls(&dropped)) {
    json << (first ? "" : ",") << JsonString(call);
    first = false;
  }
  json << "]";
  if (dropped > 0) json << ",\"media_dropped\":" << dropped;
  json << "}";
  out_ << json.str() << "\n";
}

void Simulator::Snap(std::string_view form_name, std::string_view file) {
  Form* form = SlotNamed(form_name).GetForm();
  if (!form) throw ScriptError(std::string(form_name) + " is not loaded");
  if (!backend_.Snapshot(*form, std::string(file))) throw ScriptError("cannot write " + std::string(file));
}

}  // namespace sim
