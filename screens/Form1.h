// Form1: the intro: the intro video with its skip button; it refuses a second copy of the program.
//
// Loading the intro first asks whether another copy of the program runs; if
// so the program ends before anything is shown. Otherwise the intro video
// plays under the skip button, which lights up while the pointer is on it and
// goes back to normal when the pointer moves over the video. The skip click
// (which closes the video) and the 17 s timer (which leaves it playing) both
// open the main menu and hide the intro for the rest of the run; both switch
// the timer off, so the menu opens once.
#pragma once

#include "media/MMControl.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

struct GameScreens;

class Form1 : public Form {
 public:
  explicit Form1(const GameScreens& game);

  void Form_Load() override;
  void Picture1_MouseMove();
  void Picture2_MouseMove();
  void Picture2_Click();
  void Timer1_Timer();

  const GameScreens& game;

  // Controls, from the top of the stacking order down.
  PictureBox Picture2;  // skip button, in a thin sunken frame
  PictureBox Picture1;  // video box
  // Picture stores, never shown.
  PictureBox Picture4;  // skip, normal
  PictureBox Picture3;  // skip, highlighted
  MMControl MM;         // plays the intro video into Picture1
  Timer Timer1;         // opens the menu after 17 s
};
