#include "platform/DeveloperLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace developer_log {

bool Enabled() {
  const char* value = std::getenv("BRENNOK_LOG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void Write(std::string_view what, std::string_view why) {
  if (!Enabled()) return;
  // One write per line, so lines of the media threads never interleave.
  std::string line = "brennok: ";
  line.append(what).append(": ").append(why).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace developer_log
