// The frame tick: every 90 ms the battle picture is rebuilt from scratch.
//
// The canvas goes back to the sewer scene, then each figure takes its step in
// a fixed order, each seeing what the earlier steps left and each drawn over
// them: the four enemies, the bomb and its fire, and the player on top. The
// window shows the finished canvas once the tick has returned.
#include "battle/Form5.h"
#include "battle/BombFire.h"
#include "battle/Enemies.h"
#include "battle/PlayerDrawing.h"

void Form5::Timer1_Timer() {
  GetCanvas()->Clear();
  render::StepEnemy(*this, render::Brute);
  render::StepEnemy(*this, render::Crawler);
  render::StepEnemy(*this, render::Bruiser);
  render::StepEnemy(*this, render::Thug);
  render::DrawBombAndFire(*this);
  render::DrawPlayer(*this);
}
