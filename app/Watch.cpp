#include "app/Watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/ScriptReader.h"
#include "app/ScriptRunner.h"

int WatchReplay(const std::string& file, Game& game, ScriptDriver& driver, std::ostream& errors) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    errors << "brennok: cannot read " << file << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ScriptReader script = ScriptReader::FromDescriptor(file, fd);
  ScriptRunner runner(game, driver, "brennok");
  const int status = runner.RunScript(script, errors);
  ::close(fd);
  return status;
}
