/*
 * Builds the battle screen: its window layout, its controls in stacking order and its eight
 * timers, each wired to its handler, with the canvas the ticks draw on created first. Form_Load
 * then plays the music and gives GameState its start values, and Drawing pairs that canvas with
 * the blit observer for every drawing rule.
 */
#include "battle/Form5.h"

#include "assets/Pictures.h"
#include "battle/Captions.h"
#include "battle/Enemies.h"

namespace {

FormLayout BattleLayout() {
  return {.name = "Form5",
          .caption = "Form5",
          .client_width = 999,
          .client_height = 487,
          .left = 171,
          .top = 115,
          .background = &assets::Get("Form5", "background"),
          .back_color = 0};
}

constexpr std::uint32_t kMoneyGreen = Rgb(0, 192, 0);

}  // namespace

// state refers to the services' GameState, which the shop and the end screen also use. Timers 1,
// 2, 6 and 7 start enabled; the others start disabled.
Form5::Form5(const BattleServices& services_)
    : Form(services_.windows, BattleLayout()),
      services(services_),
      state(services_.state),
      Picture3(*this, "Picture3", {136, 136, 633, 97}, false),
      Picture2(*this, "Picture2", {336, -64, 313, 193}, false, nullptr, 0),
      Picture1(*this, "Picture1", {440, 440, 509, 29}, true, &assets::Get("Form5", "Picture1")),
      Label2(*this, "Label2", {840, 16, 41, 33}, true, "$", {21.75, kMoneyGreen, Alignment::Center, false}),
      Label1(*this, "Label1", {888, 16, 89, 33}, true, "", {21.75, kMoneyGreen, Alignment::Left, false}),
      Label3(*this, "Label3", {48, 64, 81, 33}, false, "151", {20.25, 0, Alignment::Center, false}),
      Image1(*this, "Image1", {32, 56, 110, 50}, false, &assets::Get("Form5", "Image1")),
      MM(services_.media, "Form5.MM"),
      Timer1(*this, "Timer1", 90, true),
      Timer2(*this, "Timer2", 3, true),
      Timer3(*this, "Timer3", 50, false),
      Timer4(*this, "Timer4", 2000, false),
      Timer6(*this, "Timer6", 100, true),
      Timer7(*this, "Timer7", 1000, true),
      Timer8(*this, "Timer8", 500, false),
      Timer9(*this, "Timer9", 550, false) {
  CreateCanvas();
  Timer1.Tick = [this] { Timer1_Timer(); };
  Timer2.Tick = [this] { Timer2_Timer(); };
  Timer3.Tick = [this] { Timer3_Timer(); };
  Timer4.Tick = [this] { Timer4_Timer(); };
  Timer6.Tick = [this] { Timer6_Timer(); };
  Timer7.Tick = [this] { Timer7_Timer(); };
  Timer8.Tick = [this] { Timer8_Timer(); };
  Timer9.Tick = [this] { Timer9_Timer(); };
}

render::BattleCanvas Form5::Drawing() { return {*GetCanvas(), services.blit_observer}; }

void Form5::ShowMoney() { Label1.SetCaption(rules::WholeNumber(state.Money)); }

void Form5::Form_Load() {
  services.media.mciExecute("play music.mp3");

  GameState& s = state;
  // EndingKind starts at 1, and the loss path leaves it as it is. Money is 0, but Label1 stays
  // empty until the first damage tick shows it; read back, an empty caption counts as 0.
  s.Wave = 1, s.BattleClock = -4, s.ClockStep = 1, s.EndingKind = 1, s.Money = 0;
  s.PlayerX = 420, s.PlayerY = 273, s.PlayerActed = 0, s.WalkLeftFrame = 1, s.WalkRightFrame = 1, s.PistolFrame = 1;
  s.GunReady = 1, s.TriggerState = 1, s.WeaponDamage = 10, s.ClipBarStep = 0.9;
  // The bomb lies at -1000, off the canvas, so the frame tick draws it every tick but nothing
  // shows until a bomb is planted.
  s.Bombs = 3, s.BombState = 1, s.BombX = -1000, s.BombY = -1000, s.BlastFrame = 1;
  s.BruiserSpeed = 7;
  for (const rules::Enemy& enemy : rules::kEnemies) {
    s.*enemy.x = enemy.start_x, s.*enemy.y = enemy.start_y, s.*enemy.health = enemy.start_health;
    s.*enemy.state = 1, s.*enemy.frame = 1;
  }
}
