// The frame tick: every 90 ms the battle picture is rebuilt from scratch.
//
// The canvas goes back to the sewer scene, then each figure takes its step in
// a fixed order, each seeing what the earlier steps left and each drawn over
// them: the four enemies, the bomb and its fire, and the player on top. The
// window shows the finished canvas once the tick has returned.
#include "core/Form5.h"
#include "render/BombFire.h"
#include "render/Enemies.h"
#include "render/PlayerDrawing.h"

void Form5::Timer1_Timer() {
  GetCanvas()->Clear();
  render::StepEnemy(*this, render::Brute);
  render::StepEnemy(*this, render::Crawler);
  render::StepEnemy(*this, render::Bruiser);
  render::StepEnemy(*this, render::Thug);
  render::DrawBombAndFire(*this);
  render::DrawPlayer(*this);
}
