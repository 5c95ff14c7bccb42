/*
 * Reads, checks, parses, merges, formats and writes the player's settings file. ReadSmallFile
 * takes at most kMaxBytes + 1 bytes from a regular file. ParseSettings turns that text into
 * Settings line by line, with WholeNumber checking each value. Load chains the two and turns any
 * failure into one line on `errors` and empty Settings. Save writes FormatSettings' text to a
 * mkstemp file beside the target and renames it over the target; `save_failed_` is the only state
 * kept between calls.
 */
#include "app/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Also drops a trailing carriage return, so a file with CRLF endings parses the same: "  mute=1\r"
// becomes "mute=1".
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Reads the whole file at `path` into `text`, refusing anything but a small
// regular file (a named pipe would never end, a device never stop). Returns
// the reason it could not, empty when it could; `missing` tells a file that
// is simply not there.
std::string ReadSmallFile(const fs::path& path, std::string& text, bool& missing) {
  // Cleared first, so it is true only when open itself fails with ENOENT.
  missing = false;
  // O_NONBLOCK lets open return at once on a named pipe with no writer instead of waiting; the
  // S_ISREG check then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    missing = errno == ENOENT;
    return std::strerror(errno);
  }
  std::string reason;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
  } else {
    // One byte more than the limit. A 4096-byte file fills 4096 and then reads 0, while a longer
    // one fills 4097 and is refused, so reading never goes past that.
    char buffer[SettingsFile::kMaxBytes + 1];
    std::size_t size = 0;
    while (size < sizeof buffer) {
      const ssize_t got = ::read(fd, buffer + size, sizeof buffer - size);
      // A read interrupted by a signal is retried rather than taken as a failure.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) reason = std::strerror(errno);
      // Both end of file (0) and an error end the loop.
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    // A read error's message takes precedence; with none, size 4097 gives "larger than 4096
    // bytes".
    if (reason.empty() && size > SettingsFile::kMaxBytes)
      reason = "larger than " + std::to_string(SettingsFile::kMaxBytes) + " bytes";
    // `text` gets what was read even when `reason` is set; Load parses it only when `reason` is
    // empty.
    text.assign(buffer, size);
  }
  ::close(fd);
  return reason;
}

// Loops because write may take only part of the text; returns false on an error or when write
// takes nothing.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure so the loop cannot spin forever.
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// from_chars refuses a leading '+' or space, the end check refuses "5x", and overflow is an error.
// It does accept '-', hence the explicit check, which refuses "-0". With 0 to 100, "60" gives 60
// and "101" gives none.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
      value < low || value > high)
    return std::nullopt;
  return value;
}

// Each member is tested for holding a value, not for its number, so a given volume of 0 still
// replaces a kept 60.
Settings Overlay(const Settings& kept, const Settings& given) {
  return {given.volume ? given.volume : kept.volume, given.mute.has_value() ? given.mute : kept.mute,
          given.scale ? given.scale : kept.scale};
}

std::string FormatSettings(const Settings& settings) {
  // Written first; ParseSettings skips lines starting with '#', so the file reads back. Only
  // members holding a value are written, so a scale never chosen stays unchosen.
  std::string text = "# Brennok's settings, kept between runs (see brennok --help).\n";
  if (settings.volume) text += "volume=" + std::to_string(*settings.volume) + "\n";
  // Written as 1 or 0 so that it passes WholeNumber's 0 to 1 range when read back.
  if (settings.mute.has_value()) text += std::string("mute=") + (*settings.mute ? "1" : "0") + "\n";
  if (settings.scale) text += "scale=" + std::to_string(*settings.scale) + "\n";
  return text;
}

std::optional<Settings> ParseSettings(std::string_view text, std::string& why) {
  Settings settings;
  // Names are bounded by spaces, as " volume  mute ", so one name cannot match inside another.
  std::string seen;  // the names given so far, each between spaces
  // Blank and comment lines are counted too, so messages use the file's own line numbers.
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // With no newline left the rest is consumed and the loop ends; a final "\n" leaves nothing, so
    // no empty extra line is counted.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::string at = "line " + std::to_string(number);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      why = at + " is not name=value";
      return std::nullopt;
    }
    // Trimmed on both sides of '=', so "volume = 60" is accepted.
    const std::string name(Trimmed(line.substr(0, equals)));
    // 0 to 1 is mute's range; volume widens it to 0 to 100 and scale sets it to 1 to 4.
    int low = 0, high = 1;
    if (name == "volume")
      high = 100;
    else if (name == "scale")
      low = 1, high = 4;
    else if (name != "mute")
      continue;  // a name this game does not know: a newer one's setting
    // Unknown names were skipped above, so only known names count as repeats.
    if (seen.find(" " + name + " ") != std::string::npos) {
      why = at + " gives " + name + " again";
      return std::nullopt;
    }
    seen += " " + name + " ";
    const std::optional<int> value = WholeNumber(Trimmed(line.substr(equals + 1)), low, high);
    if (!value) {
      why = at + ": " + name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
      return std::nullopt;
    }
    // Only mute is left here, and its range is 0 to 1, so mute=1 gives true and mute=0 gives
    // false.
    if (name == "volume")
      settings.volume = value;
    else if (name == "scale")
      settings.scale = value;
    else
      settings.mute = *value == 1;
  }
  return settings;
}

// A relative XDG_CONFIG_HOME is passed over in favour of HOME. With both relative or null there is
// no path, and the SettingsFile built from it neither reads nor writes.
std::optional<fs::path> SettingsFile::Path(const char* xdg_config_home, const char* home) {
  if (xdg_config_home && xdg_config_home[0] == '/') return fs::path(xdg_config_home) / "brennok" / "settings";
  if (home && home[0] == '/') return fs::path(home) / ".config" / "brennok" / "settings";
  return std::nullopt;
}

Settings SettingsFile::Load(std::ostream& errors) const {
  if (!path_) return {};
  std::string text;
  bool missing = false;
  // `why` holds a read failure here; ParseSettings later fills it on a parse failure, so one
  // message serves both.
  std::string why = ReadSmallFile(*path_, text, missing);
  // A file that is not there is the normal first run and prints nothing.
  if (missing) return {};
  if (why.empty()) {
    if (std::optional<Settings> settings = ParseSettings(text, why)) return *settings;
  }
  errors << "brennok: ignoring the settings in " << path_->string() << " (" << why << ")\n";
  return {};
}

bool SettingsFile::Save(const Settings& settings, std::ostream& errors) {
  if (!path_) return false;
  std::string why;
  std::error_code error;
  // With the error_code overload, a failure is reported in `error` rather than thrown; folders
  // that already exist are not an error.
  fs::create_directories(path_->parent_path(), error);
  if (error) {
    why = error.message();
  } else {
    // The temporary sits in the target's own folder, so the rename stays within one file system;
    // mkstemp rewrites the XXXXXX in place, hence the writable buffer.
    std::string temporary = path_->string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      why = std::strerror(errno);
    } else {
      // mkstemp creates the file with mode 0600; fchmod runs only after the whole text is written.
      const bool written = WriteAll(fd, FormatSettings(settings)) && ::fchmod(fd, 0644) == 0;
      if (!written) why = std::strerror(errno);
      // A close failure is reported only when nothing failed before it, so the first reason is
      // kept.
      if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
      if (why.empty() && std::rename(temporary.c_str(), path_->c_str()) != 0) why = std::strerror(errno);
      // On any failure the temporary is removed and the old settings file is left as it was.
      if (!why.empty()) ::unlink(temporary.c_str());
    }
  }
  if (why.empty()) return true;
  // `save_failed_` is never cleared, so after the first failure every later failure is silent,
  // even with a success in between.
  if (!save_failed_)
    errors << "brennok: cannot keep the settings in " << path_->string() << " (" << why << ")\n";
  save_failed_ = true;
  return false;
}
