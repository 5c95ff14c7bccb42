/*
 * Builds the intro window with its video box, skip button, two hidden skip pictures, video control
 * and 17 s timer, and wires their handlers. Loading ends the program when another copy runs, else
 * starts the intro video; the skip click and the timer each hand over to the main menu.
 */
#include "screens/Form1.h"

#include "assets/Pictures.h"
#include "screens/GameScreens.h"
#include "screens/PictureStore.h"
#include "screens/StartVideo.h"

namespace {

const Picture* IntroPicture(const char* name) { return &assets::Get("Form1", name); }

}  // namespace

Form1::Form1(const GameScreens& game_)
    : Form(game_.windows, {.name = "Form1", .caption = "Brennok", .client_width = 1007, .client_height = 487,
                           .left = 171, .top = 115, .background = nullptr, .back_color = 0}),
      game(game_),
      Picture2(*this, "Picture2", {824, 400, 120, 56}, true, IntroPicture("Picture2")),
      Picture1(*this, "Picture1", {72, -8, 1009, 497}, true, nullptr, 0),
      Picture4(*this, "Picture4", StoreRect(*IntroPicture("Picture4")), false, IntroPicture("Picture4")),
      Picture3(*this, "Picture3", StoreRect(*IntroPicture("Picture3")), false, IntroPicture("Picture3")),
      MM(game_.media, "Form1.MM"),
      Timer1(*this, "Timer1", 17000, true) {
  Picture2.SetSunkenFrame(true);
  Picture1.MouseMove = [this](const MouseEvent&) { Picture1_MouseMove(); };
  Picture2.MouseMove = [this](const MouseEvent&) { Picture2_MouseMove(); };
  Picture2.Click = [this] { Picture2_Click(); };
  Timer1.Tick = [this] { Timer1_Timer(); };
}

void Form1::Form_Load() {
  // Checked before the video starts, so a second copy ends without playing anything.
  if (game.windows.PrevInstance()) {
    game.windows.End();
    return;
  }
  StartVideo(MM, game.windows, "/Video/first.wmv", Picture1);
}

void Form1::Picture1_MouseMove() { Picture2.TakePictureOf(Picture4); }

void Form1::Picture2_MouseMove() { Picture2.TakePictureOf(Picture3); }

void Form1::Picture2_Click() {
  // Closes the video before leaving; the timer path instead leaves it playing.
  MM.Command("close");
  Timer1.SetEnabled(false);
  game.Form1.Hide();
  game.Form2.Show();
}

void Form1::Timer1_Timer() {
  game.Form2.Show();
  game.Form1.Hide();
  // Switching the timer off keeps a later tick from showing the menu again.
  Timer1.SetEnabled(false);
}
