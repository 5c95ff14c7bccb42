// The input tick's shared piece: the key query.
//
// Keys are never delivered as events: every rule asks for the keys it names at
// the moment it is tested, so a key pressed in the middle of a tick counts for
// the rules that come after. Any non-zero key state means down.
#pragma once

class Form5;

namespace rules {

// Virtual-key codes of the battle's four keys.
inline constexpr int kKeyA = 'A';  // walk left
inline constexpr int kKeyD = 'D';  // walk right
inline constexpr int kKeyQ = 'Q';  // plant a bomb
inline constexpr int kKeyE = 'E';  // open the shop

bool KeyDown(const Form5& form, int virtual_key);

// True when A, D, Q and E are all up.
bool NoBattleKeyDown(const Form5& form);

}  // namespace rules
