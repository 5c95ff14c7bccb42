/*
 * Builds the main menu: a full-window video box, two buttons, a hint box, six hidden picture
 * stores and a 19 s timer. Loading starts the menu music and the backdrop; pointer moves copy
 * pictures from the stores into the visible boxes, and the two clicks open the loading screen or
 * end the program.
 */
#include "screens/Form2.h"

#include "assets/Pictures.h"
#include "screens/GameScreens.h"
#include "screens/PictureStore.h"
#include "screens/StartVideo.h"

namespace {

// Shared by the first start and every timer restart, so both play the same file.
constexpr const char* kBackdrop = "/Video/logo.wmv";

const Picture* MenuPicture(const char* name) { return &assets::Get("Form2", name); }

}  // namespace

Form2::Form2(const GameScreens& game_)
    : Form(game_.windows, {.name = "Form2", .caption = "Form2", .client_width = 1007, .client_height = 487,
                           .left = 171, .top = 115, .background = nullptr, .back_color = 0}),
      game(game_),
      Picture11(*this, "Picture11", {568, kHintShownTop, 403, 114}, true, MenuPicture("Picture11")),
      Picture4(*this, "Picture4", {56, 280, 249, 61}, true, MenuPicture("Picture4")),
      Picture3(*this, "Picture3", {56, 168, 249, 61}, true, MenuPicture("Picture3")),
      Picture1(*this, "Picture1", {0, 0, 1009, 489}, true, nullptr, 0),
      Picture10(*this, "Picture10", StoreRect(*MenuPicture("Picture10")), false, MenuPicture("Picture10")),
      Picture9(*this, "Picture9", StoreRect(*MenuPicture("Picture9")), false, MenuPicture("Picture9")),
      Picture8(*this, "Picture8", StoreRect(*MenuPicture("Picture8")), false, MenuPicture("Picture8")),
      Picture7(*this, "Picture7", StoreRect(*MenuPicture("Picture7")), false, MenuPicture("Picture7")),
      Picture12(*this, "Picture12", StoreRect(*MenuPicture("Picture12")), false, MenuPicture("Picture12")),
      Picture14(*this, "Picture14", StoreRect(*MenuPicture("Picture14")), false, MenuPicture("Picture14")),
      MM1(game_.media, "Form2.MM1"),
      Timer1(*this, "Timer1", 19000, true) {
  Picture1.MouseMove = [this](const MouseEvent&) { Picture1_MouseMove(); };
  Picture3.MouseMove = [this](const MouseEvent&) { Picture3_MouseMove(); };
  Picture4.MouseMove = [this](const MouseEvent&) { Picture4_MouseMove(); };
  Picture3.Click = [this] { Picture3_Click(); };
  Picture4.Click = [this] { Picture4_Click(); };
  Timer1.Tick = [this] { Timer1_Timer(); };
}

void Form2::Form_Load() {
  // Played by name through mciExecute and not closed here; the loading screen closes "logo.mp3".
  game.media.mciExecute("play logo.mp3");
  StartVideo(MM1, game.windows, kBackdrop, Picture1);
  // The hint box is built at its shown top but is hidden as the menu loads, until a button is
  // pointed at.
  Picture11.SetTop(kHintHiddenTop);
}

void Form2::Picture1_MouseMove() {
  Picture3.TakePictureOf(Picture10);
  Picture4.TakePictureOf(Picture8);
  Picture11.SetTop(kHintHiddenTop);
}

void Form2::Picture3_MouseMove() {
  Picture3.TakePictureOf(Picture9);
  Picture11.SetTop(kHintShownTop);
  Picture11.TakePictureOf(Picture12);
}

void Form2::Picture4_MouseMove() {
  Picture4.TakePictureOf(Picture7);
  Picture11.SetTop(kHintShownTop);
  Picture11.TakePictureOf(Picture14);
}

void Form2::Picture3_Click() {
  // The loading screen is shown before the menu is unloaded.
  game.Form3.Show();
  game.Form2.Unload();
}

void Form2::Picture4_Click() { game.windows.End(); }

void Form2::Timer1_Timer() {
  // Closing first lets the following open and play start the backdrop again from its beginning.
  MM1.Command("close");
  StartVideo(MM1, game.windows, kBackdrop, Picture1);
}
