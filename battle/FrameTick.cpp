// The frame tick: every 90 ms the battle picture is rebuilt from scratch.
//
// The canvas goes back to the sewer scene, then each figure takes its step in
// a fixed order, each seeing what the earlier steps left and each drawn over
// them: the four enemies (each drawn as its rule step leaves it), the bomb and
// its fire, and the player on top. The window shows the finished canvas once
// the tick has returned.
#include "battle/BombFire.h"
#include "battle/EnemyRules.h"
#include "battle/Form5.h"
#include "battle/PlayerDrawing.h"

void Form5::Timer1_Timer() {
  GetCanvas()->Clear();
  for (const rules::Enemy& enemy : rules::kEnemies) {
    if (const auto pose = rules::StepEnemy(state, enemy)) render::DrawPair(*this, *pose->picture, pose->x, pose->y);
  }
  render::DrawBombAndFire(*this);
  render::DrawPlayer(*this);
}
