// Shooting: the gunshot trigger and its cooldown (Timer9),
// the clip drain and empty check, and the reload (Timer3).
#include "battle/Shooting.h"

#include "battle/Form5.h"

namespace rules {

namespace {

constexpr double kEmptyClipWidth = 2.5;  // a clip bar narrower than this is empty
constexpr double kFullClipWidth = 500;   // the reload stops at the first width from here on
constexpr double kRefillStep = 5;        // pixels per reload tick
// The reload sound starts in the reload ticks that find the width in this open
// range: with a step of 5 that is two ticks, so it sounds twice per reload.
constexpr double kReloadSoundFrom = 50;
constexpr double kReloadSoundTo = 60;

}  // namespace

void GunshotTrigger(GameState& s, Timer& cooldown, media::MediaSystem& media, const WindowSystem& windows) {
  if (s.MouseHeld == 1 && s.TriggerState == 1 && s.GunReady == 1) {
    s.TriggerState = 2;
    cooldown.SetEnabled(true);
    media.sndPlaySoundA(windows.AppPath() + "/music/gun.wav", 1);
  }
}

void EmptyClipCheck(GameState& s, const PictureBox& clip_bar, Timer& reload) {
  if (clip_bar.Width() < kEmptyClipWidth) {
    s.GunReady = 0;
    reload.SetEnabled(true);
  }
}

void ClipDrain(GameState& s, const Keyboard& keys, PictureBox& clip_bar) {
  if (s.MouseHeld == 1 && s.GunReady == 1 && keys.NoBattleKeyDown()) {
    s.WalkingLeft = 0;
    s.WalkingRight = 0;
    clip_bar.SetWidth(clip_bar.Width() - s.ClipBarStep);
  }
}

}  // namespace rules

// The cooldown is over: the next input tick with the button held fires again.
void Form5::Timer9_Timer() {
  state.TriggerState = 1;
  Timer9.SetEnabled(false);
}

// One reload tick.
void Form5::Timer3_Timer() {
  const double width = Picture1.Width();
  if (width > rules::kReloadSoundFrom && width < rules::kReloadSoundTo && state.GunReady == 0)
    services.media.mciExecute("play perez.mp3");
  if (Picture1.Width() >= rules::kFullClipWidth) {
    state.GunReady = 1;
    Timer3.SetEnabled(false);
  } else {
    Picture1.SetWidth(Picture1.Width() + rules::kRefillStep);
  }
}
