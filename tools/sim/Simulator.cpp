#include "tools/sim/Simulator.h"

#include <sstream>

#include "assets/Pictures.h"
#include "battle/Form5.h"
#include "platform/Timer.h"
#include "screens/Form9.h"
#include "tools/sim/Json.h"

namespace sim {
namespace {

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

Simulator::Simulator(std::ostream& out, bool trace)
    : ScriptRunner(headless_game_, backend_, "brennok-sim"), out_(out), trace_(trace) {
  if (trace_) {
    // Each at the instant its handler sees.
    windows_.SetHandlerObserver([this](const Form& form, const std::string& handler) {
      out_ << "{\"t\":" << JsonNumber(HandlerMs()) << ",\"handler\":" << JsonString(form.Name() + "." + handler)
           << "}\n";
    });
    game().blit_observer = [this](std::string_view mask, std::string_view sprite, int x, int y) {
      out_ << "{\"t\":" << JsonNumber(HandlerMs()) << ",\"blit\":[" << JsonString(mask) << "," << JsonString(sprite)
           << "," << x << "," << y << "]}\n";
    };
  }
}

Simulator::~Simulator() { windows_.SetHandlerObserver(nullptr); }

bool Simulator::RunCommand(const std::vector<std::string_view>& words) {
  if (words[0] == "dump") {
    if (words.size() != 1) throw ScriptError("usage: dump");
    Dump();
  } else if (words[0] == "snap") {
    if (words.size() != 3) throw ScriptError("usage: snap FORM FILE");
    Snap(words[1], words[2]);
  } else {
    return false;
  }
  return true;
}

void Simulator::ProgramEnded() { out_ << "{\"t\":" << JsonNumber(NowMs()) << ",\"ended\":true}\n"; }

double Simulator::Field(std::string_view name) const {
  const GameStateField* field = FieldNamed(name);
  if (!field) throw ScriptError("unknown field " + std::string(name));
  return field->whole ? game().state.*(field->whole) : game().state.*(field->real);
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
  if (const ::Form5* battle = game().Form5.Get()) {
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
  if (const Form* shop = game().Form9.GetForm()) {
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
