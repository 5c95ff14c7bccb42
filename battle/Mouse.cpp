// The mouse over the battle: aiming (the hover tests and the player's facing)
// and the trigger finger (any button held fires; see Shooting.h).
#include "battle/Enemies.h"
#include "battle/Form5.h"

namespace rules {
namespace {

// Each enemy's hover flag becomes whether the pointer lies strictly inside its
// hover box, in the order of the enemy table.
void HoverTests(GameState& s, double x, double y) {
  for (const Enemy& enemy : kEnemies) {
    const double left = s.*enemy.x;
    const double top = s.*enemy.y;
    const bool inside = x > left && x < left + enemy.hover_width && y > top && y < top + enemy.hover_height;
    s.*enemy.hovered = inside ? 1 : 0;
  }
}

// The player turns towards the pointer. The pointer exactly at PlayerX leaves
// the facing as it was.
void FaceMouse(GameState& s, double x) {
  if (x < s.PlayerX) s.FacingRight = 0;
  if (x > s.PlayerX) s.FacingRight = 1;
}

}  // namespace
}  // namespace rules

// Hover tests first, the player's facing last.
void Form5::Form_MouseMove(const MouseEvent& event) {
  rules::HoverTests(state, event.x, event.y);
  rules::FaceMouse(state, event.x);
}

// Any button, anywhere on the battle's own surface.
void Form5::Form_MouseDown(const MouseEvent&) { state.MouseHeld = 1; }

// Releasing any button stops firing, even while another one is still held.
void Form5::Form_MouseUp(const MouseEvent&) { state.MouseHeld = 0; }
