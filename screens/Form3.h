// Form3: the loading screen: the title artwork and a loading bar that opens the battle.
#pragma once

#include "platform/Form.h"

class Game;

class Form3 : public Form {
 public:
  explicit Form3(Game& game);

  Game& game;
};
