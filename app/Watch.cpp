/*
 * Runs one replay file against a game. An unreadable file gives one message on `errors` and status
 * 1; otherwise the status returned by ScriptRunner's RunReplay is passed back.
 */
#include "app/Watch.h"

#include <optional>

#include "app/ScriptReader.h"
#include "app/ScriptRunner.h"
#include "app/StateReport.h"

int WatchReplay(const std::string& file, Game& game, ScriptDriver& driver, std::ostream& errors) {
  std::string error;
  std::optional<ScriptReader> script = ScriptReader::OpenFile(file, error);
  if (!script) {
    errors << Printable("brennok: cannot read " + file + ": " + error) << "\n";
    return 1;
  }
  ScriptRunner runner(game, driver, "brennok");
  return runner.RunReplay(*script, errors);
}
