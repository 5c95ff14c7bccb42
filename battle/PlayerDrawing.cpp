// The player's branches; see PlayerDrawing.h. Pairs are named mask first.
#include "battle/PlayerDrawing.h"

#include <span>

#include "battle/Blit.h"
#include "battle/Form5.h"
#include "battle/GameState.h"

namespace render {
namespace {

const SpritePair kStandLeft = {"Form6.Picture2", "Form6.Picture1"};
const SpritePair kStandRight = {"Form6.Picture10", "Form6.Picture9"};

const SpritePair kWalkLeft[] = {
    {"Form6.Picture2", "Form6.Picture1"}, {"Form6.Picture4", "Form6.Picture3"},
    {"Form6.Picture6", "Form6.Picture5"}, {"Form6.Picture8", "Form6.Picture7"},
};
const SpritePair kWalkRight[] = {
    {"Form6.Picture10", "Form6.Picture9"}, {"Form6.Picture12", "Form6.Picture11"},
    {"Form6.Picture14", "Form6.Picture13"}, {"Form6.Picture16", "Form6.Picture15"},
};
// Aiming, firing with the muzzle flash, pistol raised.
const SpritePair kPistolLeft[] = {
    {"Form6.Picture18", "Form6.Picture17"}, {"Form6.Picture20", "Form6.Picture19"},
    {"Form6.Picture22", "Form6.Picture21"},
};
const SpritePair kPistolRight[] = {
    {"Form6.Picture24", "Form6.Picture23"}, {"Form6.Picture26", "Form6.Picture25"},
    {"Form6.Picture28", "Form6.Picture27"},
};

// The branches of one cycle, one per counter value 1..size: the picture of
// that value is drawn and the counter moves on, from the last back to 1.
// The first picture of a cycle marks the player as having acted. Returns
// whether a branch applied (the counter held one of the values).
bool DrawCycle(Form5& form, double& counter, std::span<const SpritePair> pictures) {
  GameState& s = form.state;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (counter != static_cast<double>(i + 1)) continue;
    if (i == 0) s.PlayerActed = 1;
    DrawPair(form, pictures[i], s.PlayerX, s.PlayerY);
    counter = static_cast<double>((i + 1) % pictures.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

void DrawStandingPlayerUntilActed(Form5& form) {
  const GameState& s = form.state;
  if (s.PlayerActed != 0) return;
  DrawPair(form, kStandLeft, s.PlayerX, s.PlayerY);
  form.Refresh();
}

void DrawPlayer(Form5& form) {
  GameState& s = form.state;
  const bool standing = s.WalkingLeft == 0 && s.WalkingRight == 0;
  const bool pistol_down = s.MouseHeld == 0 || (s.MouseHeld == 1 && s.GunReady == 0);
  const bool pistol_up = s.MouseHeld == 1 && s.GunReady == 1;

  if (standing && pistol_down && s.FacingRight == 1) {
    DrawPair(form, kStandRight, s.PlayerX, s.PlayerY);
    return;
  }
  if (standing && pistol_down && s.FacingRight == 0) {
    DrawPair(form, kStandLeft, s.PlayerX, s.PlayerY);
    return;
  }
  if (s.WalkingLeft == 1 && s.WalkingRight == 0 && DrawCycle(form, s.WalkLeftFrame, kWalkLeft)) return;
  if (s.WalkingRight == 1 && s.WalkingLeft == 0 && DrawCycle(form, s.WalkRightFrame, kWalkRight)) return;
  if (pistol_up && s.FacingRight == 0 && DrawCycle(form, s.PistolFrame, kPistolLeft)) return;
  if (pistol_up && s.FacingRight == 1) DrawCycle(form, s.PistolFrame, kPistolRight);
}

}  // namespace render
