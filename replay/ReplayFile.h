// ReplayFile: the file a run's replay is written to.
//
// By default every run is kept in the replay folder,
// $XDG_DATA_HOME/brennok/replays (~/.local/share/brennok/replays when the
// variable is unset or not an absolute path), one file per run named by its
// start in local time ("2026-12-13_19-30-05.replay"), and only the newest
// kKept replays stay, holding less than kMostBytes in all: older files of
// that name form are deleted when a new run starts; nothing else in the
// folder is touched. A file that cannot be
// made or written never stops the game: one line on standard error says why,
// and the run goes on unrecorded.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class ReplayFile {
 public:
  static constexpr int kKept = 20;
  static constexpr std::uintmax_t kMostBytes = 200u << 20;

  // The replay folder for these values of XDG_DATA_HOME and HOME (either may
  // be null); none when neither gives an absolute path.
  static std::optional<std::filesystem::path> Folder(const char* xdg_data_home, const char* home);
  // A new file in `folder` (made if missing) for a run started at `start`,
  // after deleting the oldest replays so that kKept remain with it.
  static ReplayFile NewInFolder(const std::filesystem::path& folder, std::time_t start);
  // The file the player named, emptied first.
  static ReplayFile At(const std::filesystem::path& path);
  // The file for a run started at `start`: `chosen` when not empty, else a
  // new one in the replay folder of this environment.
  static ReplayFile ForRun(const std::string& chosen, std::time_t start);

  ReplayFile(ReplayFile&& other) noexcept;
  ReplayFile& operator=(ReplayFile&&) = delete;
  ~ReplayFile();

  bool Open() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }
  // Appends `text`, which ends at a line's end; false (and the file cut back
  // to the end of the last text written whole, then closed, with one line on
  // standard error) when it could not be written whole.
  bool Write(std::string_view text);

 private:
  ReplayFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  static ReplayFile Failed(const std::filesystem::path& path, const std::string& reason);

  std::filesystem::path path_;
  int fd_ = -1;
  std::uintmax_t whole_bytes_ = 0;  // the texts written whole, from the start
};
