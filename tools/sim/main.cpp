// brennok-sim: runs the game headless on a virtual clock from a script.
//
//   brennok-sim [--trace] SCRIPT     (SCRIPT "-" reads standard input)
//
// Writes JSON lines to standard output; exits 0 at the end of the script or
// when the program ends, 1 on bad arguments or a script that cannot be read,
// and 2 with "line N: reason" on standard error for a line it cannot run. The
// script language is described in tools/README.md.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "app/ScriptReader.h"
#include "tools/sim/Simulator.h"

int main(int argc, char** argv) {
  bool trace = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trace")
      trace = true;
    else if (path.empty())
      path = arg;
    else
      path.clear(), i = argc;  // more than one script: usage error below
  }
  if (path.empty()) {
    std::cerr << "usage: brennok-sim [--trace] SCRIPT   (SCRIPT - reads standard input)\n";
    return 1;
  }
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::cerr << "brennok-sim: cannot read " << path << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  std::ios::sync_with_stdio(false);
  ScriptReader script = ScriptReader::FromDescriptor(path == "-" ? "standard input" : path, fd);
  sim::Simulator simulator(std::cout, trace);
  const int status = simulator.RunScript(script, std::cerr);
  if (fd != STDIN_FILENO) ::close(fd);
  return status;
}
