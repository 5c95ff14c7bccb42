// brennok-sim: runs the game headless on a virtual clock from a script.
//
//   brennok-sim [--trace] SCRIPT     (SCRIPT "-" reads standard input)
//
// Writes JSON lines to standard output; exits 0 at the end of the script, 1 on
// bad arguments, and 2 with "line N: reason" on standard error for a line it
// cannot run. The script language is described in tools/README.md.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
  std::stringstream script;
  if (path == "-") {
    script << std::cin.rdbuf();
  } else {
    std::ifstream file(path);
    if (!file) {
      std::cerr << "brennok-sim: cannot read " << path << "\n";
      return 1;
    }
    script << file.rdbuf();
  }
  std::ios::sync_with_stdio(false);
  sim::Simulator simulator(std::cout, trace);
  return simulator.RunScript(script.str(), std::cerr);
}
