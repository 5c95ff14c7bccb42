#include "screens/Form10.h"

#include "core/Game.h"

Form10::Form10(Game& game_)
    : Form(game_.windows, {.name = "Form10", .caption = "Form10", .client_width = 1000, .client_height = 464,
                           .left = 171, .top = 128, .background = nullptr, .back_color = 0}),
      game(game_) {}
