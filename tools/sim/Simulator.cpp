/*
 * Turns the headless game's state into the simulator's JSON output lines and writes form pictures
 * into the snap folder. When tracing, the constructor hooks the window system's handler observer
 * and the game's blit observer, so each handler run and masked blit becomes a line stamped with
 * the handler's instant. RunCommand takes only dump and snap and hands every other word back to
 * the script runner by returning false. Dump and Snap both pass their byte count through
 * SpendOutput before writing anything, so output_bytes_ is the single running total that bounds
 * them.
 */
#include "tools/sim/Simulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/PngFile.h"
#include "replay/StateReport.h"
#include "tools/sim/Json.h"

namespace sim {
namespace {

// An unknown visibility is written as null rather than false.
std::string JsonShown(std::optional<bool> visible) { return visible ? JsonBool(*visible) : "null"; }

// The hint banner shown in the hint box, as "Form11.PictureN".
std::string JsonBanner(const std::optional<std::string>& banner) {
  if (!banner) return "null";
  // A banner equal to StateReport::kOtherBanner is written as "?" instead of its own text.
  return JsonString(*banner == StateReport::kOtherBanner ? "?" : *banner);
}

}  // namespace

Simulator::Simulator(std::ostream& out, bool trace)
    : ScriptRunner(headless.game, headless.backend, "brennok-sim"), out_(out), trace_(trace) {
  // The observers are installed only with tracing, so a plain run writes no per-handler or
  // per-blit lines.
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

// The handler observer captures this, so it is cleared before the simulator goes away.
Simulator::~Simulator() { headless.windows.SetHandlerObserver(nullptr); }

// Returning false leaves an unknown word to the script runner; a known word with the wrong count
// of arguments throws instead.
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
  // The field is read through whichever member pointer it has, whole or real, and widened to
  // double.
  return field->whole ? game().state.*(field->whole) : game().state.*(field->real);
}

// The state report as one JSON line, with the media calls since the last.
void Simulator::Dump() {
  const StateReport report = ReadState(game());
  std::ostringstream json;
  json << "{\"t\":" << JsonNumber(NowMs()) << ",\"state\":{";
  const char* comma = "";
  // std::exchange yields "" before the first entry and "," before every later one, so the list has
  // no trailing comma.
  for (const StateReport::Field& field : report.fields)
    json << std::exchange(comma, ",") << JsonString(field.name) << ":" << JsonNumber(field.value);
  json << "},\"forms\":{";
  comma = "";
  for (const StateReport::FormPresence& form : report.forms)
    json << std::exchange(comma, ",") << JsonString(form.name) << ":" << JsonString(PresenceWord(form.presence));
  json << "}";
  if (const std::optional<StateReport::Battle>& battle = report.battle) {
    json << ",\"Form5\":{\"clip\":" << JsonNumber(battle->clip) << ",\"Label1\":" << JsonString(battle->money)
         << ",\"Label3\":" << JsonString(battle->countdown) << ",\"visible\":{";
    comma = "";
    for (const StateReport::Shown& shown : battle->shown)
      json << std::exchange(comma, ",") << JsonString(shown.name) << ":" << JsonShown(shown.visible);
    json << "},\"Picture3\":" << JsonBanner(battle->banner) << ",\"timers\":{";
    comma = "";
    for (const StateReport::TimerState& timer : battle->timers)
      json << std::exchange(comma, ",") << JsonString(timer.name) << ":[" << JsonBool(timer.enabled) << ","
           << JsonNumber(timer.interval) << "]";
    json << "}}";
  }
  if (const std::optional<StateReport::Shop>& shop = report.shop) {
    json << ",\"Form9\":{";
    comma = "";
    for (const StateReport::Shown& label : shop->labels)
      json << std::exchange(comma, ",") << JsonString(label.name) << ":" << JsonShown(label.visible);
    json << "}";
  }
  json << ",\"media\":[";
  comma = "";
  std::uint64_t dropped = 0;
  // TakeCalls empties the record, so each dump lists only the calls since the previous take; if
  // calls were lost, their count is added as media_dropped.
  for (const std::string& call : headless.media.TakeCalls(&dropped))
    json << std::exchange(comma, ",") << JsonString(call);
  json << "]";
  if (dropped > 0) json << ",\"media_dropped\":" << dropped;
  json << "}\n";
  const std::string line = json.str();
  // The whole line is built first so its size can be charged before anything reaches out_; a line
  // over the bound throws and writes nothing.
  SpendOutput(line.size());
  out_ << line;
}

void Simulator::SpendOutput(std::uint64_t bytes) {
  // The bound grows with virtual time: at NowMs 3000 it is 64 MiB plus 3 MiB, 70254592 bytes.
  const double allowed = double(kOutputAllowanceBytes) + double(kOutputBytesPerSecond) * NowMs() / 1000;
  if (double(output_bytes_ + bytes) > allowed)
    throw ScriptError("dump and snap would write more than " + std::to_string(kOutputAllowanceBytes >> 20) +
                      " MiB, and " + std::to_string(kOutputBytesPerSecond >> 20) +
                      " MiB more for each second of virtual time");
  output_bytes_ += bytes;
}

void Simulator::Snap(std::string_view form_name, std::string_view file) {
  // A negative descriptor means SetSnapFolder never supplied a folder.
  if (snap_folder_ < 0) throw ScriptError("snap writes only into a folder named with --snap-dir");
  // Refusing / and .. keeps the file directly inside the snap folder.
  if (file.find('/') != std::string_view::npos || file.find("..") != std::string_view::npos)
    throw ScriptError("snap writes a new file in the snap folder, named with no / or ..: " + std::string(file));
  Form* form = SlotNamed(form_name).GetForm();
  if (!form) throw ScriptError(std::string(form_name) + " is not loaded");
  Picture picture;
  headless.backend.Paint(*form, picture);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  // An empty result means the picture could not be encoded.
  if (png.empty()) throw ScriptError("cannot make the picture of " + std::string(form_name));
  // Charged before the file is created, so a picture over the bound leaves no file behind.
  SpendOutput(png.size());
  const std::string name(file);
  // Only a new file: never one that exists, nor through a link.
  const int fd = ::openat(snap_folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw ScriptError("cannot write " + name + " in the snap folder: " + std::strerror(errno));
  int error = 0;
  // Loops because write may take only part of the buffer: EINTR retries, a zero-byte write counts
  // as EIO, and any other failure stops with its errno.
  for (std::size_t written = 0; written < png.size() && error == 0;) {
    const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
    if (n > 0)
      written += static_cast<std::size_t>(n);
    else if (n == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  // A close failure is reported only when no write error came first.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlinkat(snap_folder_, name.c_str(), 0);  // the file it made, cut short
    throw ScriptError("cannot write " + name + " in the snap folder: " + std::strerror(error));
  }
}

}  // namespace sim
