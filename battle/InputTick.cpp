// The input tick (Timer2, every 3 ms asked, 15.625 ms delivered): the player's
// keys and walking, and the steps that shooting, contact and bombs keep in it.
//
// The ten steps run in this fixed order, each tested once against the values
// as the steps before it left them. Walking moves 2.9 pixels per tick with no
// bound at either edge of the screen.
#include "battle/Bombs.h"
#include "battle/Damage.h"
#include "battle/Form5.h"
#include "battle/Keys.h"
#include "battle/PlayerRules.h"
#include "battle/Shooting.h"

namespace rules {
namespace {

constexpr double kWalkStep = 2.9;

// E opens the shop over the battle; showing it again while it is shown
// changes nothing.
void ShopKey(const Keyboard& keys, FormSlotBase& shop) {
  if (keys.Down(kKeyE)) shop.Show();
}

// No button and no key: the player stands.
void Idle(GameState& s, const Keyboard& keys) {
  if (s.MouseHeld == 0 && keys.NoBattleKeyDown()) {
    s.WalkingLeft = 0;
    s.WalkingRight = 0;
  }
}

void WalkLeft(GameState& s, const Keyboard& keys) {
  if (s.MouseHeld == 0 && keys.Down(kKeyA) && !keys.Down(kKeyD) && !keys.Down(kKeyQ) && !keys.Down(kKeyE)) {
    s.PlayerX = s.PlayerX - kWalkStep;
    s.WalkingLeft = 1;
    s.WalkingRight = 0;
  }
}

void WalkRight(GameState& s, const Keyboard& keys) {
  if (s.MouseHeld == 0 && keys.Down(kKeyD) && !keys.Down(kKeyA) && !keys.Down(kKeyQ) && !keys.Down(kKeyE)) {
    s.PlayerX = s.PlayerX + kWalkStep;
    s.WalkingRight = 1;
    s.WalkingLeft = 0;
  }
}

}  // namespace
}  // namespace rules

void Form5::Timer2_Timer() {
  const rules::Keyboard keys(services.windows);
  // Until the frame tick has first drawn the player, this tick shows him
  // standing, facing left, and puts the canvas on the screen at once.
  if (state.PlayerActed == 0) {
    render::DrawPair(Drawing(), rules::StandingLeftPicture(), state.PlayerX, state.PlayerY);
    Refresh();
  }
  rules::GunshotTrigger(state, Timer9, services.media, services.windows);
  // A lost battle ends the tick here. The end screen is up and closes this
  // screen and the shop; nothing after the loss may reopen the shop, beep a
  // bomb or walk the player behind it.
  if (rules::EnemyReachedPlayer(state)) {
    LoseBattle();
    return;
  }
  rules::EmptyClipCheck(state, Picture1, Timer3);
  rules::ShopKey(keys, services.shop);
  rules::Idle(state, keys);
  rules::WalkLeft(state, keys);
  rules::WalkRight(state, keys);
  rules::ClipDrain(state, keys, Picture1);
  rules::PlantBomb(state, keys, services.media, Timer4);
}
