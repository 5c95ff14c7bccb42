// Bombs: planting (a step of the input tick), the end of the fuse (Timer4) and
// the fire (a step of the frame tick). Pairs are named mask first; the bomb is
// the one pair whose mask has the lower number.
#include "battle/Bombs.h"

#include "battle/Form5.h"

namespace rules {

namespace {

constexpr double kBombBelowPlayer = 92;  // the bomb lies at the player's feet
constexpr double kParked = -1000;        // where the bomb waits out of view
// The fire picture is placed from the bomb's corner.
constexpr double kFireLeftOfBomb = 34;
constexpr double kFireAboveBomb = 87;

const render::SpritePair kBomb = {"Form6.Picture29", "Form6.Picture30"};

const render::SpritePair kFire[] = {
    {"Form6.Picture32", "Form6.Picture31"}, {"Form6.Picture34", "Form6.Picture33"},
    {"Form6.Picture36", "Form6.Picture35"}, {"Form6.Picture38", "Form6.Picture37"},
    {"Form6.Picture40", "Form6.Picture39"}, {"Form6.Picture42", "Form6.Picture41"},
};
constexpr int kFireFrames = 6;

}  // namespace

void PlantBomb(GameState& s, const Keyboard& keys, media::MediaSystem& media, Timer& fuse) {
  if (s.BombState == 1 && s.Bombs > 0 && s.MouseHeld == 0 && keys.Down(kKeyQ) && !keys.Down(kKeyA) &&
      !keys.Down(kKeyD) && !keys.Down(kKeyE)) {
    s.BombState = 0;
    media.mciExecute("play beep.wav");
    s.BombX = s.PlayerX;
    s.BombY = s.PlayerY + kBombBelowPlayer;
    fuse.SetEnabled(true);
  }
}

void Explode(GameState& s) {
  s.Bombs = s.Bombs - 1;
  s.BlastActive = 1;
  s.BlastX = s.BombX - kFireLeftOfBomb;
  s.BlastY = s.BombY - kFireAboveBomb;
  s.BombX = kParked;
  s.BombY = kParked;
}

const render::SpritePair& BombPicture() { return kBomb; }

const render::SpritePair* StepBlast(GameState& s) {
  const render::SpritePair* shown = nullptr;
  // The last fire picture ends the blast: BlastActive goes to 0 before the
  // frame-1 rule is reached, so the 1 written here is not taken up this tick.
  if (s.BlastActive == 1 && s.BlastFrame == kFireFrames) {
    s.BombState = 1;
    s.BlastActive = 0;
    shown = &kFire[kFireFrames - 1];
    s.BlastFrame = 1;
  }
  for (int f = kFireFrames - 1; f >= 1; --f) {
    if (s.BlastActive == 1 && s.BlastFrame == f) {
      shown = &kFire[f - 1];
      s.BlastFrame = f + 1;
    }
  }
  return shown;
}

}  // namespace rules

// The fuse has burnt down: the bomb explodes where it lies.
void Form5::Timer4_Timer() {
  services.media.mciExecute("play bah.mp3");
  rules::Explode(state);
  Timer4.SetEnabled(false);
}
