/*
 * Opens the replay script, runs it through a ScriptRunner with its output passed on to `errors`
 * and its latest line kept minus the final character, and on a drift (status 3) in a still-open
 * game shows that line in a notice and lingers.
 */
#include "replay/Watch.h"

#include <optional>
#include <ostream>
#include <string>

#include "game/Game.h"
#include "platform/ScriptDriver.h"
#include "replay/LinesPassedOn.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"

int WatchReplay(const std::string& file, Game& game, ScriptDriver& driver, std::ostream& errors) {
  std::string error;
  std::optional<ScriptReader> script = ScriptReader::OpenFile(file, error);
  if (!script) {
    errors << Printable("brennok: cannot read " + file + ": " + error) << "\n";
    return 1;
  }
  ScriptRunner runner(game, driver, "brennok");
  std::string last_line;
  LinesPassedOn said(errors, [&last_line](const std::string& line) {
    last_line = line.substr(0, line.size() - 1);
    return true;
  });
  std::ostream said_stream(&said);
  const int status = runner.RunReplay(*script, said_stream);
  // Flushes any buffered output through `said` so `last_line` is current before the status is
  // checked.
  said_stream.flush();
  if (status == 3 && !game.windows.Ended()) {
    game.windows.ShowNotice("Повтор разошёлся с записью. " + last_line);
    driver.Linger(game.windows);
  }
  return status;
}
