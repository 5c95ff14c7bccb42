// Form3: the loading screen: the title artwork and a loading bar that opens the battle.
//
// The bar is a fixed-pace animation: every tick of Timer1 widens its box by
// 110 twips (15 twips to the pixel), uncovering more of the bar picture from
// the left. The width is held exactly in twips, from 210 up: the 117th tick
// brings it to 13080 twips (872 pixels), the first width of 13000 or more,
// and that tick opens the battle, unloads this screen and stops the menu
// music, in that order, so for a moment both pieces of music play.
#pragma once

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

struct GameScreens;

class Form3 : public Form {
 public:
  static constexpr double kTwipsPerPixel = 15;

  explicit Form3(const GameScreens& game);

  void Timer1_Timer();

  const GameScreens& game;

  PictureBox Picture1;  // the loading bar
  Timer Timer1;         // grows the bar as fast as the timers allow

 private:
  long BarTwips() const;
};
