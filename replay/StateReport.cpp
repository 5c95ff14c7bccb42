/*
 * Reads a running game's state into a StateReport and turns it into the name and value words of an
 * `expect` line; it also escapes text for terminals and replays. ReadState collects the GameState
 * fields, each form's presence, and the battle and shop parts while those screens are loaded.
 * ReportState flattens that report in a fixed order and writes `none` where a screen is absent, so
 * every run gives the same names. ShortestNumber and CaptionWord turn values into words, and
 * Printable checks bytes above ASCII with Utf8Character.
 */
#include "replay/StateReport.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

#include "assets/Pictures.h"
#include "battle/Form5.h"
#include "game/Game.h"

namespace {

// The order here is the order of these words in the report.
constexpr const char* kForms[] = {"Form1", "Form2", "Form3", "Form5", "Form9", "Form10"};
// ReportState reads battle->shown[i] by its position in this array, and ReadState fills shown from
// the same array in the same order; keep the two matched.
constexpr const char* kBattleControls[] = {"Image1", "Label3", "Picture2", "Picture3"};
// A timer the form lacks is left out of battle.timers, and ReportState writes `none` for it.
constexpr const char* kBattleTimers[] = {"Timer1", "Timer2", "Timer3", "Timer4",
                                         "Timer6", "Timer7", "Timer8", "Timer9"};
// Shop labels are paired by position with shop.labels, like kBattleControls.
constexpr const char* kShopLabels[] = {"Label1", "Label10", "Label11", "Label12", "Label13"};
constexpr const char* kNone = "none";

// A caption as one word, in double quotes.
std::string CaptionWord(const std::string& caption) { return "\"" + Printable(caption, " \"\\") + "\""; }

// The length of the well-formed UTF-8 character that `text` begins with,
// with its code point in `code`; 0 when it begins with none.
std::size_t Utf8Character(std::string_view text, char32_t& code) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t length = 0;
  // lead bytes C0 and C1 are never accepted, since they could only start an overlong form. Other
  // overlong forms are caught here: E0 80 80 decodes to 0, which is below 0x800, so it is refused.
  char32_t lowest = 0;  // below it, the same character written longer than it needs
  if (byte(0) >= 0xC2 && byte(0) <= 0xDF) {
    length = 2, lowest = 0x80, code = byte(0) & 0x1F;
  } else if (byte(0) >= 0xE0 && byte(0) <= 0xEF) {
    length = 3, lowest = 0x800, code = byte(0) & 0x0F;
  } else if (byte(0) >= 0xF0 && byte(0) <= 0xF4) {
    length = 4, lowest = 0x10000, code = byte(0) & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is not a character.
  if (text.size() < length) return 0;
  // Worked example: E2 80 8E starts with code 2, then becomes 0x80, then 0x200E, with length 3.
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // UTF-16 surrogate halves are not characters in UTF-8, so they are refused here.
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

bool BidirectionalControl(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The hint banner in the battle screen's hint box: none when it is empty.
std::optional<std::string> Banner(const Picture* picture) {
  if (!picture) return std::nullopt;
  // Pointer identity against the sheet's Form11 pictures: a picture equal in content but held in
  // another object is reported as kOtherBanner.
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "Picture" + std::to_string(n);
    if (assets::Find("Form11", name) == picture) return "Form11." + name;
  }
  // ReportState writes this value as `other`.
  return std::string(StateReport::kOtherBanner);
}

std::optional<bool> Visible(const Control* control) {
  if (!control) return std::nullopt;
  return control->Visible();
}

std::string ShownWord(std::optional<bool> visible) {
  if (!visible) return kNone;
  return *visible ? "visible" : "hidden";
}

}  // namespace

std::string Printable(std::string_view text, std::string_view also) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](char c) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Each ASCII byte is judged alone: C0 controls, DEL and the bytes in `also` are escaped.
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F || also.find(text[i]) != std::string_view::npos)
        escape(text[i]);
      else
        out += text[i];
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = Utf8Character(text.substr(i), code);
    // Only the byte that failed is escaped, and the next byte is tried as a new start. A stray
    // continuation byte is therefore escaped alone.
    if (length == 0) {
      escape(text[i++]);
      continue;
    }
    // The C1 controls fail this test: C2 85 decodes to 0x85 and comes out as \xc2\x85. C3 A9
    // decodes to 0xE9 and is copied.
    const bool printable = code >= 0xA0 && !BidirectionalControl(code);
    // A whole character is either copied or escaped byte by byte, never split.
    for (std::size_t end = i + length; i < end; ++i) printable ? void(out += text[i]) : escape(text[i]);
  }
  return out;
}

std::string ShortestNumber(double value) {
  char buffer[64];
  // to_chars with no precision gives the shortest text that reads back as the same value. Fixed
  // notation for 1e300 would need more than the 64-byte buffer, so general notation takes over
  // from 1e16.
  const auto format = std::abs(value) < 1e16 ? std::chars_format::fixed : std::chars_format::general;
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return error == std::errc{} ? std::string(buffer, end) : "?";
}

const GameStateField* FieldNamed(std::string_view name) {
  for (const GameStateField& field : GameStateFields())
    if (name == field.name) return &field;
  return nullptr;
}

StateReport ReadState(const Game& game) {
  using Presence = StateReport::Presence;
  StateReport report;
  for (const GameStateField& field : GameStateFields())
    report.fields.push_back({field.name, field.whole ? game.state.*(field.whole) : game.state.*(field.real)});
  for (const char* name : kForms) {
    const FormSlotBase* slot = game.windows.FindSlot(name);
    report.forms.push_back({name, !slot->Loaded() ? Presence::kUnloaded
                                  : slot->Visible() ? Presence::kVisible
                                                    : Presence::kHidden});
  }
  // The battle part exists only while Form5 is loaded, so a report without it means the battle
  // screen is unloaded.
  if (const ::Form5* form = game.Form5.Get()) {
    StateReport::Battle& battle = report.battle.emplace();
    battle.clip = form->Picture1.Width();
    battle.money = form->Label1.Caption();
    battle.countdown = form->Label3.Caption();
    for (const char* name : kBattleControls) battle.shown.push_back({name, Visible(form->FindControl(name))});
    battle.banner = Banner(form->Picture3.GetPicture());
    for (const char* name : kBattleTimers)
      if (const Timer* timer = form->FindTimer(name))
        battle.timers.push_back({name, timer->Enabled(), timer->Interval()});
  }
  if (const Form* form = game.Form9.GetForm()) {
    StateReport::Shop& shop = report.shop.emplace();
    for (const char* name : kShopLabels) shop.labels.push_back({name, Visible(form->FindControl(name))});
  }
  return report;
}

const char* PresenceWord(StateReport::Presence presence) {
  switch (presence) {
    case StateReport::Presence::kUnloaded:
      return "unloaded";
    case StateReport::Presence::kHidden:
      return "hidden";
    case StateReport::Presence::kVisible:
      return "visible";
  }
  // Reached only for a value outside the enum's three cases.
  return "?";
}

std::vector<StateItem> ReportState(const Game& game) {
  const StateReport report = ReadState(game);
  // A null battle makes every battle word `none`, so the count and order of the items stay the
  // same.
  const StateReport::Battle* battle = report.battle ? &*report.battle : nullptr;
  std::vector<StateItem> items;
  for (const StateReport::Field& field : report.fields) items.push_back({field.name, ShortestNumber(field.value)});
  items.push_back({"clip", battle ? ShortestNumber(battle->clip) : kNone});
  for (const StateReport::FormPresence& form : report.forms) items.push_back({form.name, PresenceWord(form.presence)});
  for (std::size_t i = 0; i < std::size(kBattleControls); ++i) {
    const std::string name = std::string("Form5.") + kBattleControls[i];
    items.push_back({name, battle ? ShownWord(battle->shown[i].visible) : kNone});
  }
  items.push_back({"Form5.Label1.Caption", battle ? CaptionWord(battle->money) : kNone});
  items.push_back({"Form5.Label3.Caption", battle ? CaptionWord(battle->countdown) : kNone});
  const auto banner_word = [](const std::optional<std::string>& banner) -> std::string {
    if (!banner) return kNone;
    return *banner == StateReport::kOtherBanner ? "other" : *banner;
  };
  items.push_back({"Form5.Picture3.Picture", battle ? banner_word(battle->banner) : kNone});
  for (const char* name : kBattleTimers) {
    const StateReport::TimerState* timer = nullptr;
    if (battle)
      for (const StateReport::TimerState& state : battle->timers)
        if (std::string_view(state.name) == name) timer = &state;
    const std::string prefix = std::string("Form5.") + name;
    items.push_back({prefix + ".Enabled", !timer ? kNone : timer->enabled ? "true" : "false"});
    items.push_back({prefix + ".Interval", timer ? ShortestNumber(timer->interval) : kNone});
  }
  for (std::size_t i = 0; i < std::size(kShopLabels); ++i) {
    const std::string name = std::string("Form9.") + kShopLabels[i];
    items.push_back({name, report.shop ? ShownWord(report.shop->labels[i].visible) : kNone});
  }
  return items;
}
