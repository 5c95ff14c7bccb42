// Settings: the player's choices kept from one run to the next: the volume,
// the mute and the window scale. None of them touches a rule of the game or
// a replay; they are outside game time.
//
// They live in one small text file, $XDG_CONFIG_HOME/brennok/settings
// (~/.config/brennok/settings when the variable is unset or not an absolute
// path), one `name=value` a line:
//
//   volume=60
//   mute=1
//   scale=2
//
// Only what the player chose is written: a scale never chosen is chosen from
// the desktop at every start. A file that cannot be read or is damaged (a
// line that is not `name=value`, a value out of range, a name given twice,
// more than kMaxBytes, not a regular file) is ignored whole with one line
// saying why, and the game starts as if nothing were kept; names it does not
// know are skipped. The file is written whole under a new name and renamed
// over the old, so an interrupted write never leaves half a file.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

struct Settings {
  // Each member has an initializer, so that a settings value can name only
  // the members it sets ({.volume = 60}).
  std::optional<int> volume = {};  // 0 to 100
  std::optional<bool> mute = {};
  std::optional<int> scale = {};  // 1 to 4
  bool operator==(const Settings&) const = default;
};

// A whole number from `low` to `high` written in decimal digits alone, as the
// settings file and the command line write their numbers.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

// `kept` with every value `given` holds in its place: what the player sets on
// the command line wins over what was kept.
Settings Overlay(const Settings& kept, const Settings& given);

// The file's text for these settings.
std::string FormatSettings(const Settings& settings);
// The settings this text holds; none, with the reason in `why`, when it is damaged.
std::optional<Settings> ParseSettings(std::string_view text, std::string& why);

class SettingsFile {
 public:
  static constexpr std::size_t kMaxBytes = 4096;

  // The settings file for these values of XDG_CONFIG_HOME and HOME (either
  // may be null); none when neither gives an absolute path.
  static std::optional<std::filesystem::path> Path(const char* xdg_config_home, const char* home);

  // The file at `path`; with none, nothing is read or written.
  explicit SettingsFile(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

  // What the file keeps; nothing when it is missing. A file that cannot be
  // read or is damaged gives nothing and one line on `errors`.
  Settings Load(std::ostream& errors) const;
  // Writes `settings` as the file's whole content, making its folder when
  // missing. A failure costs one line on `errors`, the first time only, and
  // false.
  bool Save(const Settings& settings, std::ostream& errors);

 private:
  std::optional<std::filesystem::path> path_;
  bool save_failed_ = false;
};
