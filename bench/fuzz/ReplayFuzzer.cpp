// The replay fuzzer: libFuzzer runs every input it makes as a replay in the
// simulator (as `brennok-sim --replay FILE` does), from its check to its end
// or its first error. A crash, a sanitizer's report, a run past the time
// limit or past the memory limit is a fault; exit statuses are not.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "replay/ScriptReader.h"
#include "tools/sim/Simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  ScriptReader replay = ScriptReader::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
  simulator.RunReplay(replay, errors);
  return 0;
}
