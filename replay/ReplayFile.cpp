/*
 * Opens the file a run's replay is written to and keeps the replay folder from growing without
 * bound. ForRun chooses between a file the player named, which At empties, and a fresh file in the
 * folder, which NewInFolder creates after Prune has deleted the oldest files of the game's naming
 * form. Every way of failing goes through Failed, which prints one line on standard error and
 * returns a ReplayFile with no descriptor, so Write on it returns false and the game plays on.
 * Write tracks how many bytes went out whole, so after a failed write the file can be cut back to
 * its last complete piece.
 */
#include "replay/ReplayFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whether `name` is one the game gives its replays; only these are ever
// deleted. The pattern is built on the first use, not when the program starts.
bool ReplayName(const std::string& name) {
  // Matches the whole name only: a start stamp, an optional copy number, then the extension, so
  // any other file in the folder is never a candidate for deletion.
  static const std::regex pattern(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.replay)");
  return std::regex_match(name, pattern);
}

// The first copy has no suffix and later copies get "-N": copy 2 gives the stamp followed by
// "-2.replay", which NewInFolder tries when the bare name already exists.
std::string LocalName(std::time_t start, int copy) {
  std::tm local{};
  localtime_r(&start, &local);
  char name[64];
  std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(name) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".replay";
}

// Deletes the oldest replays in `folder` until fewer than `keep` remain,
// holding less than `most_bytes` in all.
void Prune(const fs::path& folder, int keep, std::uintmax_t most_bytes) {
  struct Old {
    fs::file_time_type written;
    fs::path path;
    std::uintmax_t bytes;
  };
  // Entries that are not regular files, or whose names do not match, are left out, so only replays
  // are counted and removed.
  std::vector<Old> replays;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code entry_error;
    if (!entry.is_regular_file(entry_error) || !ReplayName(entry.path().filename().string()))
      continue;
    const std::uintmax_t bytes = entry.file_size(entry_error);
    replays.push_back({entry.last_write_time(entry_error), entry.path(), entry_error ? 0 : bytes});
  }
  // Oldest first by write time, and by path on equal times, so that the order of deletion is
  // fixed.
  std::sort(replays.begin(), replays.end(), [](const Old& a, const Old& b) {
    return a.written != b.written ? a.written < b.written : a.path < b.path;
  });
  std::uintmax_t total = 0;
  for (const Old& replay : replays) total += replay.bytes;
  // Deletes from the oldest end until fewer than `keep` remain and the total is under
  // `most_bytes`. For example, with keep 20 and 25 small replays, the loop stops at i = 6, when 19
  // remain, and the new run's file makes 20. A total that is too large keeps the deletion going
  // past that count.
  for (std::size_t i = 0; i < replays.size(); ++i) {
    if (static_cast<int>(replays.size() - i) < keep && total < most_bytes) break;
    fs::remove(replays[i].path, error);
    total -= replays[i].bytes;
  }
}

}  // namespace

std::optional<fs::path> ReplayFile::Folder(const char* xdg_data_home, const char* home) {
  // A relative XDG_DATA_HOME is passed over and HOME is used instead, as the XDG rule requires.
  if (xdg_data_home && xdg_data_home[0] == '/') return fs::path(xdg_data_home) / "brennok" / "replays";
  if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "brennok" / "replays";
  return std::nullopt;
}

ReplayFile ReplayFile::Failed(const fs::path& path, const std::string& reason) {
  std::fprintf(stderr, "brennok: cannot record this run in %s (%s); playing on without a replay\n",
               path.c_str(), reason.c_str());
  // A descriptor of -1 marks the file as unusable: Open() is false and Write returns false at
  // once.
  return ReplayFile(path, -1);
}

ReplayFile ReplayFile::NewInFolder(const fs::path& folder, std::time_t start) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Failed(folder, error.message());
  Prune(folder, kKept, kMostBytes);
  // O_EXCL makes open fail with EEXIST when the name is taken, which moves on to the next copy
  // number. Any other error stops the search at once.
  for (int copy = 1; copy <= 100; ++copy) {
    const fs::path path = folder / LocalName(start, copy);
    // O_EXCL: never reuse a name, never follow a link put in its place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) return ReplayFile(path, fd);
    if (errno != EEXIST) return Failed(path, std::strerror(errno));
  }
  return Failed(folder, "too many runs started in one second");
}

ReplayFile ReplayFile::At(const fs::path& path) {
  // No O_EXCL here: the player chose this path, so an existing file is truncated and reused.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(path, std::strerror(errno));
  return ReplayFile(path, fd);
}

ReplayFile ReplayFile::ForRun(const std::string& chosen, std::time_t start) {
  if (!chosen.empty()) return At(chosen);
  const std::optional<fs::path> folder = Folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) return Failed("the replay folder", "neither XDG_DATA_HOME nor HOME is an absolute path");
  return NewInFolder(*folder, start);
}

ReplayFile::ReplayFile(ReplayFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), whole_bytes_(other.whole_bytes_) {
  // The moved-from object no longer owns the descriptor, so its destructor does not close it.
  other.fd_ = -1;
}

ReplayFile::~ReplayFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReplayFile::Write(std::string_view text) {
  if (fd_ < 0) return false;
  const std::size_t size = text.size();
  // write may accept only part of the text, so the loop keeps writing the rest. An interrupted
  // call (EINTR) is retried rather than treated as a failure.
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::string reason = written < 0 ? std::strerror(errno) : "nothing written";
      std::fprintf(stderr, "brennok: cannot write the replay %s (%s); playing on without recording\n",
                   path_.c_str(), reason.c_str());
      // A piece written in part would end the file in a broken line: what
      // came before it still replays.
      if (::ftruncate(fd_, static_cast<off_t>(whole_bytes_)) != 0) {
        // Nothing more can be done for a file that refuses even that.
      }
      ::close(fd_);
      // From now on every Write returns false at its first check, and the recorder stops.
      fd_ = -1;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  // Counted only once the whole piece is out, so whole_bytes_ always ends at a line end and is the
  // length ftruncate cuts back to.
  whole_bytes_ += size;
  return true;
}
