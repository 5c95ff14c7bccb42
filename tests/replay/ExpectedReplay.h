// ExpectedReplay: a replay written from script lines run headless, with the
// whole state expected after every wait, as the recorder writes it.
#pragma once

#include <initializer_list>
#include <string>

#include "game/HeadlessGame.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"

// `header` follows the replay's first line (a `# build` line, say).
inline std::string ExpectedReplay(std::initializer_list<const char*> lines, const std::string& header = {}) {
  HeadlessGame headless;
  ScriptRunner runner(headless.game, headless.backend, "test");
  std::string replay = std::string(ScriptRunner::kReplayHeader) + "\n" + header;
  for (const char* line : lines) {
    runner.Run(line);
    replay += std::string(line) + "\n";
    if (std::string(line).starts_with("wait")) {
      replay += "expect";
      for (const StateItem& item : ReportState(headless.game)) replay += " " + item.name + " " + item.value;
      replay += "\n";
    }
  }
  return replay;
}
