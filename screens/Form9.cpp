#include "screens/Form9.h"

#include "assets/Pictures.h"
#include "core/Game.h"

Form9::Form9(Game& game_)
    : Form(game_.windows, {.name = "Form9", .caption = "Form9", .client_width = 844, .client_height = 449,
                           .left = 247, .top = 134, .background = &assets::Get("Form9", "background"),
                           .back_color = 0}),
      game(game_) {}

void Form9::FrameClosed() { game.Form9.Hide(); }
