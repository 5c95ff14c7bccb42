// DataFolder: where the game finds its sounds and videos, the program folder
// of its screens (WindowSystem::AppPath).
//
// Installed, the executable lies in bin/ (or games/) and its data in
// share/brennok/; the build compiles in the second relative to the first
// (`from_program`, "../share/brennok" for the usual layout), so an installed
// tree moved whole (a packager's staging root, /usr, /usr/local, a home
// folder) still finds its data, and no launcher has to change folder. An
// executable with no such folder beside it runs in its build folder, where
// the media lie beside it.
#pragma once

#include <string>
#include <string_view>

// The data folder of an executable in `program_folder` (without a trailing
// separator), normalised, without a trailing separator.
std::string DataFolder(const std::string& program_folder, std::string_view from_program);
