// Bombs: planting (a step of the input tick) and the end of the fuse (Timer4).
#include "battle/Bombs.h"

#include "battle/Form5.h"
#include "battle/InputTick.h"

namespace rules {

namespace {

constexpr double kBombBelowPlayer = 92;  // the bomb lies at the player's feet
constexpr double kParked = -1000;        // where the bomb waits out of view
// The fire picture is placed from the bomb's corner.
constexpr double kFireLeftOfBomb = 34;
constexpr double kFireAboveBomb = 87;

}  // namespace

void PlantBomb(Form5& form) {
  GameState& s = form.state;
  if (s.BombState == 1 && s.Bombs > 0 && s.MouseHeld == 0 && KeyDown(form, kKeyQ) && !KeyDown(form, kKeyA) &&
      !KeyDown(form, kKeyD) && !KeyDown(form, kKeyE)) {
    s.BombState = 0;
    form.services.media.mciExecute("play beep.wav");
    s.BombX = s.PlayerX;
    s.BombY = s.PlayerY + kBombBelowPlayer;
    form.Timer4.SetEnabled(true);
  }
}

}  // namespace rules

// The fuse has burnt down: the bomb explodes where it lies. The bomb is taken
// off the supply now, not at planting.
void Form5::Timer4_Timer() {
  services.media.mciExecute("play bah.mp3");
  state.Bombs = state.Bombs - 1;
  state.BlastActive = 1;
  state.BlastX = state.BombX - rules::kFireLeftOfBomb;
  state.BlastY = state.BombY - rules::kFireAboveBomb;
  state.BombX = rules::kParked;
  state.BombY = rules::kParked;
  Timer4.SetEnabled(false);
}
