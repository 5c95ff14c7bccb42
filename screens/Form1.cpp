#include "screens/Form1.h"

#include "core/Game.h"

Form1::Form1(Game& game_)
    : Form(game_.windows, {.name = "Form1", .caption = "Brennok", .client_width = 1007, .client_height = 487,
                           .left = 171, .top = 115, .background = nullptr, .back_color = 0}),
      game(game_) {}
