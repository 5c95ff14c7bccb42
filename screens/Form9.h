// Form9: the shop, in front of the battle, which runs on behind it.
#pragma once

#include "platform/Form.h"

class Game;

class Form9 : public Form {
 public:
  explicit Form9(Game& game);

  // Closing the shop's frame hides it, as its close area does.
  void FrameClosed() override;

  Game& game;
};
