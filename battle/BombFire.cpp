// The bomb and the blast fire; see BombFire.h. Pairs are named mask first;
// the bomb is the one pair whose mask has the lower number.
#include "battle/BombFire.h"

#include "battle/Form5.h"
#include "battle/GameState.h"
#include "battle/Blit.h"

namespace render {
namespace {

const SpritePair kBomb = {"Form6.Picture29", "Form6.Picture30"};

const SpritePair kFire[] = {
    {"Form6.Picture32", "Form6.Picture31"}, {"Form6.Picture34", "Form6.Picture33"},
    {"Form6.Picture36", "Form6.Picture35"}, {"Form6.Picture38", "Form6.Picture37"},
    {"Form6.Picture40", "Form6.Picture39"}, {"Form6.Picture42", "Form6.Picture41"},
};
constexpr int kFireFrames = 6;

}  // namespace

void DrawBombAndFire(Form5& form) {
  GameState& s = form.state;
  DrawPair(form, kBomb, s.BombX, s.BombY);

  // The last fire picture ends the blast: BlastActive goes to 0 before the
  // frame-1 rule is reached, so the 1 written here is not taken up this tick.
  if (s.BlastActive == 1 && s.BlastFrame == kFireFrames) {
    s.BombState = 1;
    s.BlastActive = 0;
    DrawPair(form, kFire[kFireFrames - 1], s.BlastX, s.BlastY);
    s.BlastFrame = 1;
  }
  for (int f = kFireFrames - 1; f >= 1; --f) {
    if (s.BlastActive == 1 && s.BlastFrame == f) {
      DrawPair(form, kFire[f - 1], s.BlastX, s.BlastY);
      s.BlastFrame = f + 1;
    }
  }
}

}  // namespace render
