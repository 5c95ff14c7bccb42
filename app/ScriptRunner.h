// ScriptRunner: runs a script (the brennok-sim language, see tools/README.md)
// against a running game: the simulator on its virtual clock, a replay
// watched in real windows.
//
// The runner knows the commands that drive the game (start, wait, ticks, skip,
// key, mouse, move, click, close, set) and the drift check `expect`. The time
// they take, the keys they hold and the pointer they move go through the
// ScriptDriver, so the same script runs at once headless or at the recorded
// pace in real windows. A program built on it adds commands of its own
// through RunCommand() and hears of the end through ProgramEnded().
//
// Exit statuses of RunScript: 0 at the end of the script or when the program
// ends; 1 when the script cannot be read; 2 with "line N: reason" for a line
// that cannot run (also an empty script, one that ends before `start`, or
// one that breaks off in the middle of a line); 3 with "line N: drift: ..."
// when the game is not where the script says a recording saw it. A header
// comment `# build VERSION` before `start` naming another build than this
// one's gives one warning line, and the run goes on.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowSystem.h"

class Game;
class Form;
class FormSlotBase;
class ScriptDriver;
class ScriptReader;

// A script line that cannot run; what() says why.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The game is not where the script says the recording saw it; what() is
// "drift: ...".
class ScriptDrift : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

class ScriptRunner {
 public:
  // The ranges of the script's numbers (see tools/README.md).
  static constexpr double kMaxWaitMs = 3600000;  // one virtual hour
  static constexpr long long kMaxTicks = 1000000;
  static constexpr double kClockLimitMs = 1e12;  // about 31 years
  static constexpr double kMaxPoint = 1000000;   // mouse X and Y, either sign
  static constexpr double kMaxFieldValue = 1e9;  // set FIELD and set clip, either sign

  // `program` names the program in messages ("brennok-sim").
  ScriptRunner(Game& game, ScriptDriver& driver, std::string program);
  virtual ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs one script line; blank lines and lines starting with # do nothing.
  // Throws ScriptError for a line it cannot run, also for any line after the
  // program has ended, and ScriptDrift for a drift.
  void Run(std::string_view line);
  // Runs a whole script, line by line, and returns the exit status (above),
  // with its message written to `errors`. When the program ends it calls
  // ProgramEnded() and reads no further; when it had already ended it reads
  // nothing and returns 0.
  int RunScript(ScriptReader& script, std::ostream& errors);
  // A script held whole in memory (a test's scenario): its last line needs
  // no line end, since it cannot have been cut short.
  int RunScript(std::string_view script, std::ostream& errors);

  // Whether the program has ended (the menu's exit, the end screen's click, a
  // frame closed).
  bool Ended() const;
  // The instant of game time the script has reached, in ms: where its last
  // `wait` ended, or the due instant of the last timer `ticks` fired.
  double NowMs() const { return static_cast<double>(script_micros_) / 1000.0; }
  Game& game() const { return game_; }

 protected:
  // A command the runner does not know, split into words (words[0] is the
  // command): runs it and returns true, or returns false when it is unknown
  // here too. Throws ScriptError for a line it cannot run.
  virtual bool RunCommand(const std::vector<std::string_view>& words);
  // The program ended after the last line.
  virtual void ProgramEnded() {}
  // Called before RunScript returns, and before it writes a message: output
  // of the lines run so far comes out before the message.
  virtual void Flush() {}

  // The form slot of that name; throws ScriptError for an unknown one.
  FormSlotBase& SlotNamed(std::string_view name) const;

 private:
  void Start(std::string_view what);
  void Wait(std::string_view ms);
  void Ticks(std::string_view timer_name, long long count);
  void Skip(std::string_view timer_name, long long count);
  void Expect(const std::vector<std::string_view>& words);
  // A `# build VERSION` header comment: warns once when VERSION is not this build.
  void CheckBuild(std::string_view line, std::ostream& errors);
  void Key(const std::vector<std::string_view>& words);
  void Mouse(const std::vector<std::string_view>& words);
  void ControlEvent(std::string_view verb, std::string_view form_name, std::string_view control_name);
  void Close(std::string_view form_name);
  void Set(std::string_view field, std::string_view value);
  // Dispatches a mouse event to a visible form, with the pointer there.
  void PointAndDispatch(Form& form, MouseAction action, int button, double x, double y);

  Game& game_;
  ScriptDriver& driver_;
  std::string program_;
  std::int64_t script_micros_;  // see NowMs()
  bool started_ = false;
  bool build_checked_ = false;
};
