#include "tools/sim/Simulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "assets/Pictures.h"
#include "battle/Form5.h"
#include "platform/PngFile.h"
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
    : ScriptRunner(headless.game, headless.backend, "brennok-sim"), out_(out), trace_(trace) {
  if (trace_) {
    // Each at the instant its handler sees.
    headless.windows.SetHandlerObserver([this](const Form& form, const std::string& handler) {
      out_ << "{\"t\":" << JsonNumber(HandlerMs()) << ",\"handler\":" << JsonString(form.Name() + "." + handler)
           << "}\n";
    });
    game().blit_observer = [this](std::string_view mask, std::string_view sprite, int x, int y) {
      out_ << "{\"t\":" << JsonNumber(HandlerMs()) << ",\"blit\":[" << JsonString(mask) << "," << JsonString(sprite)
           << "," << x << "," << y << "]}\n";
    };
  }
}

Simulator::~Simulator() { headless.windows.SetHandlerObserver(nullptr); }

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
  for (const std::string& call : headless.media.TakeCalls(&dropped)) {
    json << (first ? "" : ",") << JsonString(call);
    first = false;
  }
  json << "]";
  if (dropped > 0) json << ",\"media_dropped\":" << dropped;
  json << "}\n";
  const std::string line = json.str();
  SpendOutput(line.size());
  out_ << line;
}

void Simulator::SpendOutput(std::uint64_t bytes) {
  const double allowed = double(kOutputAllowanceBytes) + double(kOutputBytesPerSecond) * NowMs() / 1000;
  if (double(output_bytes_ + bytes) > allowed)
    throw ScriptError("dump and snap would write more than " + std::to_string(kOutputAllowanceBytes >> 20) +
                      " MiB, and " + std::to_string(kOutputBytesPerSecond >> 20) +
                      " MiB more for each second of virtual time");
  output_bytes_ += bytes;
}

void Simulator::Snap(std::string_view form_name, std::string_view file) {
  if (snap_folder_ < 0) throw ScriptError("snap writes only into a folder named with --snap-dir");
  if (file.find('/') != std::string_view::npos || file.find("..") != std::string_view::npos)
    throw ScriptError("snap writes a new file in the snap folder, named with no / or ..: " + std::string(file));
  Form* form = SlotNamed(form_name).GetForm();
  if (!form) throw ScriptError(std::string(form_name) + " is not loaded");
  Picture picture;
  headless.backend.Paint(*form, picture);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  if (png.empty()) throw ScriptError("cannot make the picture of " + std::string(form_name));
  SpendOutput(png.size());
  const std::string name(file);
  // Only a new file: never one that exists, nor through a link.
  const int fd = ::openat(snap_folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw ScriptError("cannot write " + name + " in the snap folder: " + std::strerror(errno));
  int error = 0;
  for (std::size_t written = 0; written < png.size() && error == 0;) {
    const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
    if (n > 0)
      written += static_cast<std::size_t>(n);
    else if (n == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlinkat(snap_folder_, name.c_str(), 0);  // the file it made, cut short
    throw ScriptError("cannot write " + name + " in the snap folder: " + std::strerror(error));
  }
}

}  // namespace sim
