// StateReport: the state of a running game, read at one instant; a replay's
// `expect` lines record and check it as name and value words (ReportState),
// and the simulator's `dump` lines write it as JSON (tools/sim).
//
// The words' names, in their fixed order (every name is always there):
// - every GameState field by its name (`PlayerX`, `Bombs`);
// - `clip`: the width of the battle screen's clip bar (its ammunition);
// - `Form1`, `Form2`, `Form3`, `Form5`, `Form9`, `Form10`: `unloaded`,
//   `hidden` or `visible`;
// - `Form5.Image1`, `Form5.Label3`, `Form5.Picture2`, `Form5.Picture3`:
//   `visible` or `hidden`;
// - `Form5.Label1.Caption`, `Form5.Label3.Caption` (the money shown, the
//   rescue countdown): the caption in double quotes, as Printable() writes
//   it with a space, a double quote and a backslash also written as `\xHH`
//   (`"151"`, `""`, `"1\x202"`);
// - `Form5.Picture3.Picture`: the hint banner shown, `Form11.PictureN`, or
//   `none`;
// - `Form5.TimerN.Enabled` (`true` or `false`) and `Form5.TimerN.Interval`
//   (ms, as it was set) for each of the battle screen's timers;
// - `Form9.Label1`, `Form9.Label10` to `Form9.Label13`: the shop's labels,
//   `visible` or `hidden`.
// Numbers are written as the shortest text that reads back as the same
// number, in plain digits (`420`, `-540.5`, `0.9`). What belongs to a screen
// that is not loaded is `none`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/GameState.h"

class Game;

struct StateReport {
  struct Field {
    const char* name;
    double value;
  };
  enum class Presence { kUnloaded, kHidden, kVisible };
  struct FormPresence {
    const char* name;
    Presence presence;
  };
  // A control by its name, and whether it shows; none when the screen has no
  // control of that name.
  struct Shown {
    const char* name;
    std::optional<bool> visible;
  };
  struct TimerState {
    const char* name;
    bool enabled;
    double interval;  // ms, as it was set
  };
  // A hint banner that is none of the sheet's.
  static constexpr std::string_view kOtherBanner = "";
  struct Battle {
    double clip;               // the clip bar's width
    std::string money;         // Label1's caption
    std::string countdown;     // Label3's caption
    std::vector<Shown> shown;  // Image1, Label3, Picture2, Picture3
    // The banner in the hint box, "Form11.PictureN" or kOtherBanner; none
    // when the box is empty.
    std::optional<std::string> banner;
    std::vector<TimerState> timers;
  };
  struct Shop {
    std::vector<Shown> labels;  // Label1, Label10 to Label13
  };

  std::vector<Field> fields;  // every GameState field, in its order
  std::vector<FormPresence> forms;
  std::optional<Battle> battle;  // while the battle screen is loaded
  std::optional<Shop> shop;      // while the shop is loaded
};

StateReport ReadState(const Game& game);

const char* PresenceWord(StateReport::Presence presence);

struct StateItem {
  std::string name;
  std::string value;
};

// The report as the words of an `expect` line.
std::vector<StateItem> ReportState(const Game& game);

// A GameState field by its name; none for another name.
const GameStateField* FieldNamed(std::string_view name);

// A number as the report writes it: the shortest text that reads back as the
// same number, in plain digits below 1e16 (`1000000000`, `15.625`).
std::string ShortestNumber(double value);

// Text as it may reach a terminal or a replay: every byte that is not part
// of a printable character is written as `\xHH` (two lower-case hex digits),
// and so is every ASCII character of `also`. Printable are the ASCII characters
// from the space to `~`, and whole UTF-8 characters from U+00A0 on except the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069). Not printable: the C0 controls, DEL, the C1 controls (the bytes
// 0x80 to 0x9F alone, and U+0080 to U+009F written in UTF-8), the
// bidirectional controls and any byte that is not part of a well-formed UTF-8
// character, so nothing from a file can move a terminal's cursor, set its
// title or turn the text around.
std::string Printable(std::string_view text, std::string_view also = {});
