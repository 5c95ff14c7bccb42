// Bombs: planting (a step of the input tick) and the end of the fuse (Timer4).
#include "battle/Bombs.h"

#include "battle/Form5.h"

namespace rules {

namespace {

constexpr double kBombBelowPlayer = 92;  // the bomb lies at the player's feet
constexpr double kParked = -1000;        // where the bomb waits out of view
// The fire picture is placed from the bomb's corner.
constexpr double kFireLeftOfBomb = 34;
constexpr double kFireAboveBomb = 87;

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

}  // namespace rules

// The fuse has burnt down: the bomb explodes where it lies.
void Form5::Timer4_Timer() {
  services.media.mciExecute("play bah.mp3");
  rules::Explode(state);
  Timer4.SetEnabled(false);
}
