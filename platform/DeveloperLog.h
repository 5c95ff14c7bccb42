// DeveloperLog: tells a developer why the game could not use something.
//
// For the player, a media file, a window, a font or a picture that cannot be
// used means silence, an empty box or no text, never a message. A developer
// who starts the game with BRENNOK_LOG=1 in the environment also gets one line
// on standard error for each such failure, naming the thing and the reason
// (the library's own message where there is one). The switch is read at each
// failure, so there is no state to set up and nothing costs anything while
// everything works.
#pragma once

#include <string_view>

namespace developer_log {

// Whether BRENNOK_LOG=1 asks for the log.
bool Enabled();

// Writes "brennok: WHAT: WHY" to standard error when the log is enabled.
void Write(std::string_view what, std::string_view why);

}  // namespace developer_log
