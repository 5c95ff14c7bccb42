/*
 * Builds the end screen's video box and video control; on load it plays the video EndingKind picks
 * and unloads the battle and shop, and a click on the box ends the program.
 */
#include "screens/Form10.h"

#include "screens/GameScreens.h"
#include "screens/StartVideo.h"

Form10::Form10(const GameScreens& game_)
    : Form(game_.windows, {.name = "Form10", .caption = "Form10", .client_width = 1000, .client_height = 464,
                           .left = 171, .top = 128, .background = nullptr, .back_color = 0}),
      game(game_),
      Picture1(*this, "Picture1", {56, 0, 969, 521}, true, nullptr, 0),
      MM(game_.media, "Form10.MM") {
  Picture1.Click = [this] { Picture1_Click(); };
}

void Form10::Form_Load() {
  // Any EndingKind other than 1 or 2 starts nothing and unloads nothing.
  if (game.state.EndingKind == 1) EndBattleWith("/Video/dead.wmv");
  if (game.state.EndingKind == 2) EndBattleWith("/Video/end.wmv");
}

void Form10::Picture1_Click() { game.windows.End(); }

void Form10::EndBattleWith(const char* video) {
  StartVideo(MM, game.windows, video, Picture1);
  game.Form5.Unload();
  game.Form9.Unload();
}
