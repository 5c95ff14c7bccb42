/*
 * Builds the report of named values from a running game. It first gives one item for each
 * GameStateFields entry. It then gives the clip width, each listed form's load state, chosen Form5
 * controls, captions, banner and timers, and the shop labels. When Form5 or Form9 is missing,
 * every item is still pushed with "none", so the list's length and order never depend on which
 * screens are loaded. ShortestNumber writes the numbers, CaptionWord quotes captions, and
 * BannerWord maps a picture pointer back to its catalogue name.
 */
#include "app/StateReport.h"

#include <charconv>
#include <cmath>

#include "app/Game.h"
#include "assets/Pictures.h"
#include "battle/Form5.h"

namespace {

// These arrays fix the order in which their items appear in the report.
constexpr const char* kForms[] = {"Form1", "Form2", "Form3", "Form5", "Form9", "Form10"};
constexpr const char* kBattleControls[] = {"Image1", "Label3", "Picture2", "Picture3"};
constexpr const char* kBattleTimers[] = {"Timer1", "Timer2", "Timer3", "Timer4",
                                         "Timer6", "Timer7", "Timer8", "Timer9"};
constexpr const char* kShopLabels[] = {"Label1", "Label10", "Label11", "Label12", "Label13"};
constexpr const char* kNone = "none";

// A caption as one word, in double quotes.
std::string CaptionWord(const std::string& caption) {
  static const char* hex = "0123456789abcdef";
  std::string word = "\"";
  for (char c : caption) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes up to 0x20 include the space, so "1 2" becomes "\"1\x202\"", one word; bytes 0x80 and
    // above pass through unchanged.
    if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\\') {
      word += "\\x";
      // High nibble, then low: '"' (0x22) becomes \x22.
      word += hex[byte >> 4];
      word += hex[byte & 0xF];
    } else {
      word += c;
    }
  }
  return word + "\"";
}

// The hint banner in the battle screen's hint box.
std::string BannerWord(const Picture* picture) {
  if (!picture) return kNone;
  // Compares pointer identity with each of Form11's Picture1 to Picture8; a picture that is none
  // of them is reported as "other".
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "Picture" + std::to_string(n);
    if (assets::Find("Form11", name) == picture) return "Form11." + name;
  }
  return "other";
}

std::string Shown(const Control* control) {
  if (!control) return kNone;
  return control->Visible() ? "visible" : "hidden";
}

}  // namespace

std::string ShortestNumber(double value) {
  char buffer[64];
  // to_chars with a format and no precision gives the shortest text that reads back exactly. Fixed
  // notation below 1e16 keeps plain digits, so 1e15 prints as 1000000000000000; larger values use
  // the general format.
  const auto format = std::abs(value) < 1e16 ? std::chars_format::fixed : std::chars_format::general;
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  // A conversion error gives "?" instead of a number.
  return error == std::errc{} ? std::string(buffer, end) : "?";
}

std::vector<StateItem> ReportState(const Game& game) {
  std::vector<StateItem> items;
  // `field.whole` decides which member pointer applies; either value is passed on as a double.
  for (const GameStateField& field : GameStateFields())
    items.push_back({field.name, ShortestNumber(field.whole ? game.state.*(field.whole) : game.state.*(field.real))});

  // Null when the battle screen is not loaded; every Form5 item below then reads "none".
  const ::Form5* battle = game.Form5.Get();
  items.push_back({"clip", battle ? ShortestNumber(battle->Picture1.Width()) : kNone});
  for (const char* name : kForms) {
    const FormSlotBase* slot = game.windows.FindSlot(name);
    // Loaded is tested first, so an unloaded form reads "unloaded" whatever its visibility.
    items.push_back({name, !slot->Loaded() ? "unloaded" : slot->Visible() ? "visible" : "hidden"});
  }
  for (const char* name : kBattleControls)
    items.push_back({std::string("Form5.") + name, Shown(battle ? battle->FindControl(name) : nullptr)});
  items.push_back({"Form5.Label1.Caption", battle ? CaptionWord(battle->Label1.Caption()) : kNone});
  items.push_back({"Form5.Label3.Caption", battle ? CaptionWord(battle->Label3.Caption()) : kNone});
  items.push_back({"Form5.Picture3.Picture", battle ? BannerWord(battle->Picture3.GetPicture()) : kNone});
  for (const char* name : kBattleTimers) {
    const Timer* timer = battle ? battle->FindTimer(name) : nullptr;
    const std::string prefix = std::string("Form5.") + name;
    // Each timer gives two items, Enabled and Interval, both "none" when the timer is not found.
    items.push_back({prefix + ".Enabled", !timer ? kNone : timer->Enabled() ? "true" : "false"});
    items.push_back({prefix + ".Interval", timer ? ShortestNumber(timer->Interval()) : kNone});
  }
  // With no shop form, each shop label reads "none".
  const Form* shop = game.Form9.GetForm();
  for (const char* name : kShopLabels)
    items.push_back({std::string("Form9.") + name, Shown(shop ? shop->FindControl(name) : nullptr)});
  return items;
}
