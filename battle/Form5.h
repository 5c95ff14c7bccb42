// Form5: the battle screen.
//
// The sewer scene with the battle canvas on which the frame tick draws every
// figure, and above it the money, the clip bar, the rescue countdown, the hint
// banner box and the wave video box. Its timers drive the whole battle:
//   Timer1  90 ms  frame tick (FrameTick.cpp)
//   Timer2   3 ms  input tick (InputTick.cpp)
//   Timer3  50 ms  reload, Timer9 550 ms trigger cooldown (Shooting.cpp)
//   Timer4 2000 ms bomb fuse (Bombs.cpp)
//   Timer6 100 ms  damage tick (Damage.cpp)
//   Timer7 1000 ms battle clock, Timer8 500 ms wave videos (Waves.cpp)
// and its other handlers:
//   Form_Load                      the start values (Form5.cpp)
//   Form_MouseMove, Form_MouseDown, Form_MouseUp
//                                  aiming and the trigger finger (Mouse.cpp)
//   BuyPistol, BuyBombs            the shop's purchases (Purchases.cpp)
//   LoseBattle                     the input tick's contact loss (Damage.cpp)
// The rules themselves take only what they need: the state, the keys, the
// media, a control; they choose the pictures and the ticks draw them.
// Besides GameState, four control properties carry battle state: the width of
// the clip bar Picture1 (the ammunition), the captions of Label1 (the money
// as displayed) and Label3 (the rescue countdown), and Timer4's interval (the
// fuse).
#pragma once

#include "battle/BattleServices.h"
#include "battle/Pistols.h"
#include "media/MMControl.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

class Form5 : public Form {
 public:
  explicit Form5(const BattleServices& services);

  void Form_Load() override;
  void Form_MouseMove(const MouseEvent& event) override;
  void Form_MouseDown(const MouseEvent& event) override;
  void Form_MouseUp(const MouseEvent& event) override;

  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer4_Timer();
  void Timer6_Timer();
  void Timer7_Timer();
  void Timer8_Timer();
  void Timer9_Timer();

  // The shop's purchases, paid from the money as this screen displays it
  // (Label1): when that is less than `price`, nothing changes and the answer
  // is false. Otherwise the price comes off Money, the purchase takes effect
  // and the display shows the new Money at once, so a second purchase before
  // the next damage tick compares with the true amount.
  bool BuyPistol(double price, const rules::Pistol& pistol);
  // Three more bombs, and a short fuse (400 ms) from now on.
  bool BuyBombs(double price);

  const BattleServices services;
  GameState& state;

  // Controls, from the top of the stacking order down.
  PictureBox Picture3;  // hint banner box
  PictureBox Picture2;  // wave video box
  PictureBox Picture1;  // clip bar: its width is the ammunition left
  Label Label2;         // "$"
  Label Label1;         // the money as displayed
  Label Label3;         // rescue countdown
  Image Image1;         // countdown backdrop
  MMControl MM;         // plays the wave videos into Picture2

  Timer Timer1;
  Timer Timer2;
  Timer Timer3;
  Timer Timer4;
  Timer Timer6;
  Timer Timer7;
  Timer Timer8;
  Timer Timer9;

 private:
  // The battle canvas and the blit observer: where the ticks draw.
  render::BattleCanvas Drawing();
  // Label1 shows Money, a whole number in value, without a fraction.
  void ShowMoney();
  bool Pay(double price);

  // The end screen comes up, the battle clock, the frame tick and the input
  // tick stop, and the battle music ends.
  void LoseBattle();
};
