#include "tools/sim/Simulator.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "assets/Pictures.h"
#include "battle/Form5.h"
#include "platform/Timer.h"
#include "screens/Form9.h"
#include "tools/sim/Json.h"

namespace sim {
namespace {

constexpr std::int64_t kTicksGiveUpMicros = 3600LL * 1000 * 1000;  // one virtual hour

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

double Number(std::string_view text, std::string_view what) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    throw ScriptError(std::string(what) + " is not a number: " + std::string(text));
  return value;
}

long long WholeNumber(std::string_view text, std::string_view what) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0)
    throw ScriptError(std::string(what) + " is not a whole number: " + std::string(text));
  return value;
}

void Expect(const std::vector<std::string_view>& words, std::size_t count, std::string_view usage) {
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
  std::size_t number = 0;
  while (!script.empty()) {
    ++number;
    const std::size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    try {
      Run(line);
    } catch (const ScriptError& error) {
      out_.flush();
      errors << "line " << number << ": " << error.what() << "\n";
      return 2;
    }
  }
  out_.flush();
  return 0;
}

void Simulator::Run(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0].front() == '#') return;
  const std::string_view command = words[0];

  if (command == "start") {
    Expect(words, 2, "start battle | start intro");
    Start(words[1]);
    return;
  }
  if (!started_) throw ScriptError("the script must begin with 'start battle' or 'start intro'");

  if (command == "wait") {
    Expect(words, 2, "wait MS");
    const double ms = Number(words[1], "MS");
    if (ms < 0) throw ScriptError("cannot wait a negative time");
    backend_.AdvanceTo(windows_, backend_.NowMicros() + std::llround(ms * 1000.0));
  } else if (command == "ticks") {
    Expect(words, 3, "ticks FORM.TIMER N");
    Ticks(words[1], WholeNumber(words[2], "N"));
  } else if (command == "key") {
    Expect(words, 3, "key down K | key up K");
    if (words[1] != "down" && words[1] != "up") throw ScriptError("key takes 'down' or 'up'");
    const std::string_view key = words[2];
    if (key.size() != 1 || std::string_view("ADQE").find(key[0]) == std::string_view::npos)
      throw ScriptError("unknown key " + std::string(key) + " (A, D, Q or E)");
    backend_.SetKey(key[0], words[1] == "down");
  } else if (command == "mouse") {
    Mouse(words);
  } else if (command == "move" || command == "click") {
    Expect(words, 3, std::string(command) + " FORM CONTROL");
    ControlEvent(command, words[1], words[2]);
  } else if (command == "set") {
    Expect(words, 3, "set FIELD VALUE | set clip W");
    Set(words[1], words[2]);
  } else if (command == "dump") {
    Expect(words, 1, "dump");
    Dump();
  } else if (command == "snap") {
    Expect(words, 3, "snap FORM FILE");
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
  const std::int64_t give_up = backend_.NowMicros() + kTicksGiveUpMicros;
  for (long long fired = 0; fired < count;) {
    Form* form = slot.GetForm();
    if (!form) throw ScriptError(slot.Name() + " is not loaded");
    const Timer* timer = form->FindTimer(name);
    if (!timer) throw ScriptError("unknown timer " + std::string(timer_name));
    const Timer* ticked = backend_.Step(windows_, give_up);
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
  const double x = Number(words[words.size() - 2], "X");
  const double y = Number(words[words.size() - 1], "Y");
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

void Simulator::Set(std::string_view field_name, std::string_view value) {
  if (field_name == "clip") {
    const double width = Number(value, "W");
    if (::Form5* battle = game_->Form5.Get()) battle->Picture1.SetWidth(width);
    return;
  }
  const GameStateField* field = FieldNamed(field_name);
  if (!field) throw ScriptError("unknown field " + std::string(field_name));
  const double number = Number(value, "VALUE");
  if (field->whole) {
    if (number != std::trunc(number) || std::abs(number) > std::numeric_limits<std::int32_t>::max())
      throw ScriptError(std::string(field_name) + " takes a whole number");
    game_->state.*(field->whole) = static_cast<std::int32_t>(number);
  } else {
    game_->state.*(field->real) = number;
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
  for (const std::string& call : media_.TakeCalls()) {
    json << (first ? "" : ",") << JsonString(call);
    first = false;
  }
  json << "]}";
  out_ << json.str() << "\n";
}

void Simulator::Snap(std::string_view form_name, std::string_view file) {
  Form* form = SlotNamed(form_name).GetForm();
  if (!form) throw ScriptError(std::string(form_name) + " is not loaded");
  if (!backend_.Snapshot(*form, std::string(file))) throw ScriptError("cannot write " + std::string(file));
}

}  // namespace sim
