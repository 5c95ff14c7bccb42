// Watch: a recorded run shown again in real windows (brennok --replay FILE).
//
// A replay is a brennok-sim script that the game wrote while it was played.
// The script engine (ScriptRunner) runs it against the game on a driver that
// shows it, at the recorded pace, with the recorded keys and pointer (the
// SDL backend's SdlReplay), so the same windows, videos and sounds come as
// in play. Its `expect` lines are checked as it goes. Nothing is recorded.
// Whatever its first line says, the file is a replay: checked whole before
// any window shows, it may hold only what the recorder writes.
#pragma once

#include <ostream>
#include <string>

class Game;
class ScriptDriver;

// Runs the replay in `file` against `game` on `driver`; messages go to
// `errors`. Returns the exit status: 0 at the replay's end or when the
// program ends (a window closed); 1 at once when the file cannot be read or
// is not a regular file ("brennok: cannot read FILE: a named pipe, not a
// regular file"); 2 with "line N: reason" for a line that cannot run (a
// garbage, empty or cut-off file, a command the recorder does not write);
// 3 with the drift message when the game is not where an `expect` line says;
// the game then stands, its windows showing that message under the pause's
// veil until the viewer closes one.
int WatchReplay(const std::string& file, Game& game, ScriptDriver& driver, std::ostream& errors);
