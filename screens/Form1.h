// Form1: the intro: the intro video with its skip button; it refuses a second copy of the program.
#pragma once

#include "platform/Form.h"

class Game;

class Form1 : public Form {
 public:
  explicit Form1(Game& game);

  Game& game;
};
