// Form10: the end screen: the loss or win video, and a click that ends the program.
#pragma once

#include "platform/Form.h"

class Game;

class Form10 : public Form {
 public:
  explicit Form10(Game& game);

  Game& game;
};
