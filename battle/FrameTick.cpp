// The frame tick: every 90 ms the battle picture is rebuilt from scratch.
//
// The canvas goes back to the sewer scene, then each figure takes its step in
// a fixed order, each seeing what the earlier steps left and each drawn over
// them: the four enemies (each drawn as its rule step leaves it), the bomb and
// its fire, and the player on top. The rules choose the pictures; this tick
// only draws them. The window shows the finished canvas once the tick has
// returned.
#include "battle/Bombs.h"
#include "battle/EnemyRules.h"
#include "battle/Form5.h"
#include "battle/PlayerRules.h"

void Form5::Timer1_Timer() {
  GetCanvas()->Clear();
  const render::BattleCanvas canvas = Drawing();
  for (const rules::Enemy& enemy : rules::kEnemies) {
    if (const auto pose = rules::StepEnemy(state, enemy)) render::DrawPair(canvas, *pose->picture, pose->x, pose->y);
  }
  render::DrawPair(canvas, rules::BombPicture(), state.BombX, state.BombY);
  if (const render::SpritePair* fire = rules::StepBlast(state)) render::DrawPair(canvas, *fire, state.BlastX, state.BlastY);
  if (const render::SpritePair* player = rules::StepPlayer(state))
    render::DrawPair(canvas, *player, state.PlayerX, state.PlayerY);
}
