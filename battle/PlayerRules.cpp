// The player's branches; see PlayerRules.h. Pairs are named mask first.
#include "battle/PlayerRules.h"

#include <span>

namespace rules {
namespace {

const render::SpritePair kStandLeft = {"Form6.Picture2", "Form6.Picture1"};
const render::SpritePair kStandRight = {"Form6.Picture10", "Form6.Picture9"};

const render::SpritePair kWalkLeft[] = {
    {"Form6.Picture2", "Form6.Picture1"}, {"Form6.Picture4", "Form6.Picture3"},
    {"Form6.Picture6", "Form6.Picture5"}, {"Form6.Picture8", "Form6.Picture7"},
};
const render::SpritePair kWalkRight[] = {
    {"Form6.Picture10", "Form6.Picture9"}, {"Form6.Picture12", "Form6.Picture11"},
    {"Form6.Picture14", "Form6.Picture13"}, {"Form6.Picture16", "Form6.Picture15"},
};
// Aiming, firing with the muzzle flash, pistol raised.
const render::SpritePair kPistolLeft[] = {
    {"Form6.Picture18", "Form6.Picture17"}, {"Form6.Picture20", "Form6.Picture19"},
    {"Form6.Picture22", "Form6.Picture21"},
};
const render::SpritePair kPistolRight[] = {
    {"Form6.Picture24", "Form6.Picture23"}, {"Form6.Picture26", "Form6.Picture25"},
    {"Form6.Picture28", "Form6.Picture27"},
};

// The branches of one cycle, one per counter value 1..size: the picture of
// that value is shown and the counter moves on, from the last back to 1.
// The first picture of a cycle marks the player as having acted. Returns the
// picture, or null when the counter holds none of the values.
const render::SpritePair* StepCycle(GameState& s, double& counter, std::span<const render::SpritePair> pictures) {
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (counter != static_cast<double>(i + 1)) continue;
    if (i == 0) s.PlayerActed = 1;
    counter = static_cast<double>((i + 1) % pictures.size() + 1);
    return &pictures[i];
  }
  return nullptr;
}

}  // namespace

const render::SpritePair& StandingLeftPicture() { return kStandLeft; }

const render::SpritePair* StepPlayer(GameState& s) {
  const bool standing = s.WalkingLeft == 0 && s.WalkingRight == 0;
  const bool pistol_down = s.MouseHeld == 0 || (s.MouseHeld == 1 && s.GunReady == 0);
  const bool pistol_up = s.MouseHeld == 1 && s.GunReady == 1;

  if (standing && pistol_down && s.FacingRight == 1) return &kStandRight;
  if (standing && pistol_down && s.FacingRight == 0) return &kStandLeft;
  if (s.WalkingLeft == 1 && s.WalkingRight == 0) {
    if (const render::SpritePair* shown = StepCycle(s, s.WalkLeftFrame, kWalkLeft)) return shown;
  }
  if (s.WalkingRight == 1 && s.WalkingLeft == 0) {
    if (const render::SpritePair* shown = StepCycle(s, s.WalkRightFrame, kWalkRight)) return shown;
  }
  if (pistol_up && s.FacingRight == 0) {
    if (const render::SpritePair* shown = StepCycle(s, s.PistolFrame, kPistolLeft)) return shown;
  }
  if (pistol_up && s.FacingRight == 1) return StepCycle(s, s.PistolFrame, kPistolRight);
  return nullptr;
}

}  // namespace rules
