// ScriptWords: the words of the script language that the recorder writes and
// the runner reads back, written here once so that the two cannot part:
//   key down|up K            K one of the battle's keys, kKeys
//   mouse move|down|up [FORM] X Y   FORM left out for the battle screen,
//                            kDefaultMouseForm
// The keys are the battle's own (battle/Keys.h): walk left, walk right, plant
// a bomb, open the shop, each named by its letter, which is also its
// virtual-key code.
#pragma once

#include <iterator>
#include <optional>
#include <string_view>

#include "battle/Keys.h"
#include "platform/WindowSystem.h"

namespace script_words {

inline constexpr char kKeyLetters[] = {rules::kKeyA, rules::kKeyD, rules::kKeyQ, rules::kKeyE};
inline constexpr std::string_view kKeys(kKeyLetters, std::size(kKeyLetters));
inline constexpr std::string_view kDown = "down";
inline constexpr std::string_view kUp = "up";
inline constexpr std::string_view kMove = "move";
inline constexpr std::string_view kDefaultMouseForm = "Form5";

// The key a script names by `word`, as its virtual-key code; none for a word
// that is not one of kKeys.
constexpr std::optional<int> KeyNamed(std::string_view word) {
  if (word.size() != 1 || kKeys.find(word[0]) == std::string_view::npos) return std::nullopt;
  return word[0];
}

// The word of a virtual-key code, for one of kKeys.
constexpr char KeyWord(int virtual_key) { return static_cast<char>(virtual_key); }

constexpr std::string_view MouseWord(MouseAction action) {
  return action == MouseAction::Move ? kMove : action == MouseAction::Down ? kDown : kUp;
}

// The mouse action a script names by `word`; none for another word.
constexpr std::optional<MouseAction> MouseActionNamed(std::string_view word) {
  for (MouseAction action : {MouseAction::Move, MouseAction::Down, MouseAction::Up})
    if (word == MouseWord(action)) return action;
  return std::nullopt;
}

}  // namespace script_words
