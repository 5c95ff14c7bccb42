// StateReport: the state of a running game as name and value words, what a
// replay's `expect` lines record and check.
//
// The names, in their fixed order (every name is always there):
// - every GameState field by its name (`PlayerX`, `Bombs`);
// - `clip`: the width of the battle screen's clip bar (its ammunition);
// - `Form1`, `Form2`, `Form3`, `Form5`, `Form9`, `Form10`: `unloaded`,
//   `hidden` or `visible`;
// - `Form5.Image1`, `Form5.Label3`, `Form5.Picture2`, `Form5.Picture3`:
//   `visible` or `hidden`;
// - `Form5.Label1.Caption`, `Form5.Label3.Caption` (the money shown, the
//   rescue countdown): the caption in double quotes, a space, a double quote,
//   a backslash and control characters written as `\xHH` (`"151"`, `""`);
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

#include <string>
#include <vector>

class Game;

struct StateItem {
  std::string name;
  std::string value;
};

std::vector<StateItem> ReportState(const Game& game);

// A number as the report writes it: the shortest text that reads back as the
// same number, in plain digits below 1e16 (`1000000000`, `15.625`).
std::string ShortestNumber(double value);
