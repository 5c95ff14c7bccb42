// Form2: the main menu: a looping video backdrop, the menu music and two buttons.
//
// The backdrop video fills the window under the buttons and starts again from
// its beginning every 19 s (Timer1). Pointing at a button highlights it and
// brings the hint box into view at top 208 with that button's hint; only a
// move over the backdrop puts both buttons back to normal and the hint out of
// sight (top -200). Buttons and hint take their pictures from hidden picture
// stores. "Выживание" opens the loading screen and unloads the menu; the menu
// music plays on until the loading screen closes it. "Выход" ends the program.
#pragma once

#include "media/MMControl.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

struct GameScreens;

class Form2 : public Form {
 public:
  static constexpr double kHintShownTop = 208;
  static constexpr double kHintHiddenTop = -200;

  explicit Form2(const GameScreens& game);

  void Form_Load() override;
  void Picture1_MouseMove();
  void Picture3_MouseMove();
  void Picture4_MouseMove();
  void Picture3_Click();
  void Picture4_Click();
  void Timer1_Timer();

  const GameScreens& game;

  // Controls, from the top of the stacking order down.
  PictureBox Picture11;  // hint box
  PictureBox Picture4;   // "Выход"
  PictureBox Picture3;   // "Выживание"
  PictureBox Picture1;   // video backdrop
  // Picture stores, never shown.
  PictureBox Picture10;  // "Выживание", normal
  PictureBox Picture9;   // "Выживание", highlighted
  PictureBox Picture8;   // "Выход", normal
  PictureBox Picture7;   // "Выход", highlighted
  PictureBox Picture12;  // survival hint
  PictureBox Picture14;  // exit hint
  MMControl MM1;         // plays the backdrop into Picture1
  Timer Timer1;          // restarts the backdrop every 19 s
};
