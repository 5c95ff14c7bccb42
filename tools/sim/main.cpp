// brennok-sim: runs the game headless on a virtual clock from a script.
//
//   brennok-sim [--trace] [--snap-dir DIR] SCRIPT   (SCRIPT "-" reads standard input)
//   brennok-sim [--trace] --replay FILE
//
// Writes JSON lines to standard output; exits 0 at the end of the script or
// when the program ends, 1 on bad arguments, a script that cannot be read or
// is not a regular file, or a snap folder that cannot be opened, 2 with
// "line N: reason" on standard error for a line it cannot run, 3 on a drift.
// A file that begins as a recorded replay, and the FILE of --replay, is a
// replay: checked whole before it runs, it may hold only what the recorder
// writes. The script language is described in tools/README.md.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "replay/ScriptReader.h"
#include "replay/StateReport.h"
#include "tools/sim/Simulator.h"

namespace {

constexpr const char* kUsage =
    "usage: brennok-sim [--trace] [--snap-dir DIR] SCRIPT   (SCRIPT - reads standard input)\n"
    "       brennok-sim [--trace] --replay FILE\n";

struct Arguments {
  bool trace = false;
  bool replay = false;
  std::string script;
  std::optional<std::string> snap_dir;
};

// The arguments, or none when they are not a valid command line.
std::optional<Arguments> ReadArguments(int argc, char** argv) {
  Arguments arguments;
  bool have_script = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--trace") {
      arguments.trace = true;
      continue;
    }
    if ((arg == "--snap-dir" || arg == "--replay") && i + 1 == argc) return std::nullopt;
    if (arg == "--snap-dir" && !arguments.snap_dir) {
      arguments.snap_dir = argv[++i];
      continue;
    }
    if (have_script) return std::nullopt;  // a second script, or an option twice
    if (arg == "--replay") {
      arguments.replay = true;
      arguments.script = argv[++i];
    } else if (arg == "-" || (!arg.empty() && arg.front() != '-')) {
      arguments.script = arg;
    } else {
      return std::nullopt;
    }
    have_script = true;
  }
  if (!have_script) return std::nullopt;
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> arguments = ReadArguments(argc, argv);
  if (!arguments) {
    std::cerr << kUsage;
    return 1;
  }
  int snap_folder = -1;
  if (arguments->snap_dir) {
    snap_folder = ::open(arguments->snap_dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (snap_folder < 0) {
      std::cerr << Printable("brennok-sim: cannot use the snap folder " + *arguments->snap_dir + ": " +
                             std::strerror(errno))
                << "\n";
      return 1;
    }
  }
  std::optional<ScriptReader> script;
  if (arguments->script == "-") {
    script.emplace(ScriptReader::FromDescriptor("standard input", STDIN_FILENO));
  } else {
    std::string error;
    script = ScriptReader::OpenFile(arguments->script, error);
    if (!script) {
      std::cerr << Printable("brennok-sim: cannot read " + arguments->script + ": " + error) << "\n";
      return 1;
    }
  }
  std::ios::sync_with_stdio(false);
  // A program that reads the output through a pipe, line by line, sees each
  // line as soon as it is written; a file gets it in large pieces.
  struct stat output {};
  if (::fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode)) std::cout << std::unitbuf;
  sim::Simulator simulator(std::cout, arguments->trace);
  simulator.SetSnapFolder(snap_folder);
  const int status =
      arguments->replay ? simulator.RunReplay(*script, std::cerr) : simulator.RunScript(*script, std::cerr);
  if (snap_folder >= 0) ::close(snap_folder);
  return status;
}
