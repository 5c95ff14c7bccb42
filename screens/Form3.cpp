#include "screens/Form3.h"

#include "assets/Pictures.h"
#include "core/Game.h"

Form3::Form3(Game& game_)
    : Form(game_.windows, {.name = "Form3", .caption = "Form3", .client_width = 999, .client_height = 487,
                           .left = 171, .top = 115, .background = &assets::Get("Form3", "background"),
                           .back_color = 0}),
      game(game_) {}
