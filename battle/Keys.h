// The battle's four keys and how the rules ask for them.
//
// Keys are never delivered as events: every rule asks for the keys it names at
// the moment it is tested, so a key pressed in the middle of a tick counts for
// the rules that come after. Any non-zero key state means down. Each question
// is one key-state query of the window system, which a recording writes down
// as the game asked it: a rule asks for its keys in the order it names them
// and stops at the first answer that decides it.
#pragma once

#include "platform/WindowSystem.h"

namespace rules {

// Virtual-key codes of the battle's four keys.
inline constexpr int kKeyA = 'A';  // walk left
inline constexpr int kKeyD = 'D';  // walk right
inline constexpr int kKeyQ = 'Q';  // plant a bomb
inline constexpr int kKeyE = 'E';  // open the shop

// The keyboard as the rules see it: the window system's key-state query and
// nothing else of it.
class Keyboard {
 public:
  explicit Keyboard(const WindowSystem& windows) : windows_(windows) {}

  bool Down(int virtual_key) const { return windows_.GetAsyncKeyState(virtual_key) != 0; }

  // True when A, D, Q and E are all up (asked in that order).
  bool NoBattleKeyDown() const { return !Down(kKeyA) && !Down(kKeyD) && !Down(kKeyQ) && !Down(kKeyE); }

 private:
  const WindowSystem& windows_;
};

}  // namespace rules
