#include "app/Options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr int kMaxScale = 4;
// The battle window's right and bottom edges on the desktop at scale 1.
constexpr int kBattleRight = 171 + 1007;
constexpr int kBattleBottom = 115 + 487;

// A whole number from `low` to `high` written in decimal digits alone.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
      value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

const char* const kOptionsUsage =
    "usage: brennok [--scale 1-4] [--volume 0-100] [--mute] [--record FILE | --no-record]\n"
    "       brennok [--scale 1-4] [--volume 0-100] [--mute] --replay FILE";

Options ReadOptions(std::span<const char* const> arguments, const char* scale_variable) {
  Options options;
  if (scale_variable && *scale_variable) {
    options.scale = WholeNumber(scale_variable, 1, kMaxScale);
    if (!options.scale) {
      options.error = "BRENNOK_SCALE must be a whole number from 1 to 4, not \"" + std::string(scale_variable) + "\"";
      return options;
    }
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view name = arguments[i];
    if (name == "--mute" || name == "--no-record") {
      (name == "--mute" ? options.mute : options.no_record) = true;
      continue;
    }
    if (name == "--record" || name == "--replay") {
      if (i + 1 >= arguments.size() || std::string_view(arguments[i + 1]).empty()) {
        options.error = std::string(name) + " takes a file";
        return options;
      }
      (name == "--record" ? options.record_file : options.replay_file) = arguments[++i];
      continue;
    }
    if (name != "--scale" && name != "--volume") {
      options.error = "unknown option \"" + std::string(name) + "\"";
      return options;
    }
    const bool scale = name == "--scale";
    const std::optional<int> value =
        i + 1 < arguments.size() ? WholeNumber(arguments[++i], scale ? 1 : 0, scale ? kMaxScale : 100) : std::nullopt;
    if (!value) {
      options.error = std::string(name) + (scale ? " takes a whole number from 1 to 4" : " takes a whole number from 0 to 100");
      return options;
    }
    if (scale)
      options.scale = value;
    else
      options.volume = *value;
  }
  if (options.no_record && !options.record_file.empty())
    options.error = "--record and --no-record cannot go together";
  else if (!options.replay_file.empty() && !options.record_file.empty())
    options.error = "a replay being watched is never recorded: --replay and --record cannot go together";
  return options;
}

int ChooseScale(int desktop_width, int desktop_height) {
  int scale = 1;
  while (scale < kMaxScale && kBattleRight * (scale + 1) <= desktop_width &&
         kBattleBottom * (scale + 1) <= desktop_height)
    ++scale;
  return scale;
}
