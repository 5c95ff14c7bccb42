// Simulator: runs the game headless on a virtual clock, from a script.
//
// Each script line is one command (see tools/README.md for the language).
// The simulator drives the real game (the same screens, rules and handlers as
// the executable) through the headless window system: time only moves when
// the script says so, keys and mouse events go through the same dispatch as
// real ones, and media calls are recorded instead of played. The script
// runner (replay/ScriptRunner.h) runs the commands that drive the game; the
// simulator adds its output: JSON lines of dumps, with tracing every handler
// run and every masked blit, the "ended" line, and pictures (`snap`).
//
// A script's output is bounded by the virtual time it runs: `dump` and
// `snap` together write at most kOutputAllowanceBytes, and
// kOutputBytesPerSecond more for each second of virtual time the script has
// reached; past that, the line is an error. Pictures go only into the snap
// folder, as new files named by a plain name (no `/`, no `..`): an existing
// file or a link there is never written through.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/HeadlessGame.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"
#include "replay/ScriptRunner.h"

namespace sim {

// The game the simulator runs, built before the runner that drives it.
struct GameToRun {
  HeadlessGame headless;
};

class Simulator : private GameToRun, public ScriptRunner {
 public:
  static constexpr const char* kProgramFolder = HeadlessGame::kProgramFolder;

  static constexpr std::uint64_t kOutputAllowanceBytes = 64ull << 20;
  static constexpr std::uint64_t kOutputBytesPerSecond = 1ull << 20;

  Simulator(std::ostream& out, bool trace);
  ~Simulator() override;

  // The folder `snap` writes into, an open descriptor (not closed here);
  // without one, `snap` is an error.
  void SetSnapFolder(int folder_fd) { snap_folder_ = folder_fd; }

  HeadlessBackend& backend() { return headless.backend; }
  WindowSystem& windows() { return headless.windows; }
  // A GameState field by its name.
  double Field(std::string_view name) const;
  // The media calls recorded since the last dump or call to TakeMedia().
  std::vector<std::string> TakeMedia() { return headless.media.TakeCalls(); }

 private:
  bool RunCommand(const std::vector<std::string_view>& words) override;
  void ProgramEnded() override;
  void Flush() override { out_.flush(); }

  // The instant the running handler sees, in ms.
  double HandlerMs() const { return static_cast<double>(headless.windows.NowMicros()) / 1000.0; }
  void Dump();
  void Snap(std::string_view form_name, std::string_view file);
  // Counts `bytes` more of output; throws ScriptError when that passes the bound.
  void SpendOutput(std::uint64_t bytes);

  std::ostream& out_;
  bool trace_;
  int snap_folder_ = -1;
  std::uint64_t output_bytes_ = 0;  // written by dump and snap so far
};

}  // namespace sim
