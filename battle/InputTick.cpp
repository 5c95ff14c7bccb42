// The input tick (Timer2, every 3 ms asked, 15.625 ms delivered): the player's
// keys and walking, and the steps that shooting, contact and bombs keep in it.
//
// The ten steps run in this fixed order, each tested once against the values
// as the steps before it left them. Walking moves 2.9 pixels per tick with no
// bound at either edge of the screen.
#include "battle/InputTick.h"

#include "battle/Bombs.h"
#include "battle/Damage.h"
#include "battle/Form5.h"
#include "battle/PlayerDrawing.h"
#include "battle/Shooting.h"

namespace rules {

namespace {

constexpr double kWalkStep = 2.9;

// E opens the shop over the battle; showing it again while it is shown
// changes nothing.
void ShopKey(Form5& form) {
  if (KeyDown(form, kKeyE)) form.services.shop.Show();
}

// No button and no key: the player stands.
void Idle(Form5& form) {
  GameState& s = form.state;
  if (s.MouseHeld == 0 && NoBattleKeyDown(form)) {
    s.WalkingLeft = 0;
    s.WalkingRight = 0;
  }
}

void WalkLeft(Form5& form) {
  GameState& s = form.state;
  if (s.MouseHeld == 0 && KeyDown(form, kKeyA) && !KeyDown(form, kKeyD) && !KeyDown(form, kKeyQ) &&
      !KeyDown(form, kKeyE)) {
    s.PlayerX = s.PlayerX - kWalkStep;
    s.WalkingLeft = 1;
    s.WalkingRight = 0;
  }
}

void WalkRight(Form5& form) {
  GameState& s = form.state;
  if (s.MouseHeld == 0 && KeyDown(form, kKeyD) && !KeyDown(form, kKeyA) && !KeyDown(form, kKeyQ) &&
      !KeyDown(form, kKeyE)) {
    s.PlayerX = s.PlayerX + kWalkStep;
    s.WalkingRight = 1;
    s.WalkingLeft = 0;
  }
}

}  // namespace

bool KeyDown(const Form5& form, int virtual_key) { return form.services.windows.GetAsyncKeyState(virtual_key) != 0; }

bool NoBattleKeyDown(const Form5& form) {
  return !KeyDown(form, kKeyA) && !KeyDown(form, kKeyD) && !KeyDown(form, kKeyQ) && !KeyDown(form, kKeyE);
}

}  // namespace rules

void Form5::Timer2_Timer() {
  render::DrawStandingPlayerUntilActed(*this);
  rules::GunshotTrigger(*this);
  // A lost battle ends the tick here. The end screen is up and closes this
  // screen and the shop; nothing after the loss may reopen the shop, beep a
  // bomb or walk the player behind it.
  if (rules::ContactLoss(*this)) return;
  rules::EmptyClipCheck(*this);
  rules::ShopKey(*this);
  rules::Idle(*this);
  rules::WalkLeft(*this);
  rules::WalkRight(*this);
  rules::ClipDrain(*this);
  rules::PlantBomb(*this);
}
