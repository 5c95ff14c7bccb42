#include "screens/Form2.h"

#include "core/Game.h"

Form2::Form2(Game& game_)
    : Form(game_.windows, {.name = "Form2", .caption = "Form2", .client_width = 1007, .client_height = 487,
                           .left = 171, .top = 115, .background = nullptr, .back_color = 0}),
      game(game_) {}
