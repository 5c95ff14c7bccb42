// Simulator: runs the game headless on a virtual clock, from a script.
//
// Each script line is one command (see tools/README.md for the language).
// The simulator drives the real game (the same screens, rules and handlers as
// the executable) through the headless window system: time only moves when
// the script says so, keys and mouse events go through the same dispatch as
// real ones, and media calls are recorded instead of played. Output is JSON
// lines: dumps, and with tracing, every handler run and every masked blit.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "media/RecordingMedia.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"

namespace sim {

class ScriptReader;

// A script line the simulator cannot run; what() says why.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Simulator {
 public:
  // The program folder the game believes it runs from; media paths are
  // recorded relative to it.
  static constexpr const char* kProgramFolder = "/opt/brennok";

  // The ranges of the script's numbers (see tools/README.md).
  static constexpr double kMaxWaitMs = 3600000;              // one virtual hour
  static constexpr long long kMaxTicks = 1000000;
  static constexpr double kClockLimitMs = 1e12;              // about 31 years
  static constexpr double kMaxPoint = 1000000;               // mouse X and Y, either sign
  static constexpr double kMaxFieldValue = 1e9;              // set FIELD and set clip, either sign

  Simulator(std::ostream& out, bool trace);
  ~Simulator();

  // Runs one script line; blank lines and lines starting with # do nothing.
  // Throws ScriptError for a line it cannot run, also for any line after the
  // program has ended.
  void Run(std::string_view line);
  // Runs a whole script, line by line, and returns the process exit status:
  // 0 at its end or when the program ends (after writing the "ended" line,
  // without reading further), also at once, reading nothing, when the
  // program had already ended; 1 when it cannot be read; 2 after writing
  // "line N: reason" to `errors` for a line that cannot run.
  int RunScript(ScriptReader& script, std::ostream& errors);
  // A script held whole in memory (a test's scenario): its last line needs
  // no line end, since it cannot have been cut short.
  int RunScript(std::string_view script, std::ostream& errors);
  // Whether the program has ended (the menu's exit, the end screen's click, a
  // frame closed).
  bool Ended() const { return windows_.Ended(); }

  Game& game() { return *game_; }
  HeadlessBackend& backend() { return backend_; }
  WindowSystem& windows() { return windows_; }
  double NowMs() const { return static_cast<double>(backend_.NowMicros()) / 1000.0; }
  // A GameState field by its name.
  double Field(std::string_view name) const;
  // The media calls recorded since the last dump or call to TakeMedia().
  std::vector<std::string> TakeMedia() { return media_.TakeCalls(); }

 private:
  void Start(std::string_view what);
  void Ticks(std::string_view timer_name, long long count);
  void Mouse(std::vector<std::string_view> words);
  void ControlEvent(std::string_view verb, std::string_view form_name, std::string_view control_name);
  void Close(std::string_view form_name);
  void Set(std::string_view field, std::string_view value);
  void Dump();
  void Snap(std::string_view form_name, std::string_view file);
  Form& VisibleForm(std::string_view name);
  FormSlotBase& SlotNamed(std::string_view name);

  std::ostream& out_;
  bool trace_;
  bool started_ = false;
  HeadlessBackend backend_{kProgramFolder};
  WindowSystem windows_{backend_};
  media::RecordingMedia media_{kProgramFolder};
  std::unique_ptr<Game> game_;
};

}  // namespace sim
