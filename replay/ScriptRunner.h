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
// A replay is data, not a program: a script that begins with the recorder's
// header line (kReplayHeader), and any script run with RunReplay(), may hold
// only comments and what the recorder writes (start, wait, ticks, skip, key,
// mouse, close, expect), and at most kMaxGameMsWithoutExpect of game time
// may pass without an `expect` line (from the start, or from the last one),
// so what a replay costs to run is bounded by its length. A replay is
// checked whole before any of it runs: every line as far as it can be
// without running it (its command, its numbers and names, the game time its
// waits take), and its length, at most kMaxReplayBytes, so that a file that
// never ends is refused too; then exactly what was checked runs, each line
// held to the same rules again (a file can change in between), and a `ticks`
// gives up when it would pass that much game time without an `expect`.
// Between the two the driver hears where the replay ends by its waits
// (ScriptDriver::ReplayChecked).
//
// Exit statuses of RunScript: 0 at the end of the script or when the program
// ends; 1 when the script cannot be read (also a replay that cannot be read
// twice: a pipe); 2 with "line N: reason" for a line that cannot run (also
// an empty script, one that ends before `start`, or one that breaks off in
// the middle of a line); 3 with "line N: drift: ..." when the game is not
// where the script says a recording saw it. A header comment
// `# build VERSION` before `start` naming another build than this one's gives
// one warning line, and the run goes on. Every message is written as
// Printable() (replay/StateReport.h) writes text: what comes from the file
// cannot steer the terminal.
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
  // The first line of a replay the game wrote begins with this.
  static constexpr std::string_view kReplayHeader = "# brennok replay";
  static constexpr double kMaxGameMsWithoutExpect = 2000;
  // Larger than the replay folder keeps in all: no recording is this long.
  static constexpr std::uint64_t kMaxReplayBytes = 256ull << 20;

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
  // nothing and returns 0. A script that begins with kReplayHeader is run
  // as RunReplay() runs it.
  int RunScript(ScriptReader& script, std::ostream& errors);
  // Checks the script whole as a replay, then runs it as one (above).
  int RunReplay(ScriptReader& script, std::ostream& errors);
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
  // Runs the script's lines, or with checking_ set, checks them; returns the
  // exit status.
  int RunLines(ScriptReader& script, std::ostream& errors);
  // Checks a replay whole without running it; returns 0 when it may run.
  int CheckReplay(ScriptReader& script, std::ostream& errors);
  void Start(std::string_view what);
  void Wait(std::string_view ms);
  void Ticks(std::string_view timer_name, long long count);
  void Skip(std::string_view timer_name, long long count);
  void Expect(const std::vector<std::string_view>& words);
  // A `# build VERSION` header comment: warns once when VERSION is not this build.
  void CheckBuild(std::string_view line, std::ostream& errors);
  // In a replay, the game time that may pass before the next `expect`, up to
  // `end_micros`: throws ScriptError when it is more than the bound.
  void NeedExpectBy(std::int64_t end_micros) const;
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
  std::int64_t expect_micros_;  // the script's time at its last `expect` (or its start)
  bool started_ = false;
  bool build_checked_ = false;
  bool replay_ = false;    // the script is a replay: only its commands, expect lines often
  bool checking_ = false;  // lines are checked, not run: nothing reaches the game
  std::vector<std::string> state_names_;  // every name of the state report, sorted
};
