#include "screens/Form3.h"

#include <cmath>

#include "assets/Pictures.h"
#include "screens/GameScreens.h"

namespace {
constexpr long kBarStartTwips = 210;
constexpr long kBarStepTwips = 110;
constexpr long kBarFullTwips = 13000;
}  // namespace

Form3::Form3(const GameScreens& game_)
    : Form(game_.windows, {.name = "Form3", .caption = "Form3", .client_width = 999, .client_height = 487,
                           .left = 171, .top = 115, .background = &assets::Get("Form3", "background"),
                           .back_color = 0}),
      game(game_),
      Picture1(*this, "Picture1", {64, 416, kBarStartTwips / kTwipsPerPixel, 40}, true,
               &assets::Get("Form3", "Picture1")),
      Timer1(*this, "Timer1", 1, true) {
  Timer1.Tick = [this] { Timer1_Timer(); };
}

// The box's width in twips; every width it is given is a whole number of
// twips, so rounding only undoes the division by 15.
long Form3::BarTwips() const { return std::lround(Picture1.Width() * kTwipsPerPixel); }

void Form3::Timer1_Timer() {
  Picture1.SetWidth(static_cast<double>(BarTwips() + kBarStepTwips) / kTwipsPerPixel);
  if (BarTwips() < kBarFullTwips) return;
  Timer1.SetEnabled(false);
  game.Form5.Show();
  game.Form3.Unload();
  game.media.mciExecute("close logo.mp3");
}
