// Form2: the main menu: a looping video backdrop, the menu music and two buttons.
#pragma once

#include "platform/Form.h"

class Game;

class Form2 : public Form {
 public:
  explicit Form2(Game& game);

  Game& game;
};
