// Form10: the end screen: the loss or win video, and a click that ends the program.
//
// It loads once per run, shown by the battle on a loss or a win. As it loads
// it starts the video that EndingKind chooses (1: overrun, 2: rescued) in its
// video box and unloads the battle screen and the shop, which stops every
// battle timer. The video is never closed; a click on the video box ends the
// program, a click on the strip left of it does nothing.
#pragma once

#include "media/MMControl.h"
#include "platform/Control.h"
#include "platform/Form.h"

struct GameScreens;

class Form10 : public Form {
 public:
  explicit Form10(const GameScreens& game);

  void Form_Load() override;
  void Picture1_Click();

  const GameScreens& game;

  PictureBox Picture1;  // video box
  MMControl MM;         // plays the ending video into Picture1

 private:
  void EndBattleWith(const char* video);
};
