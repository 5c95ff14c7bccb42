/*
 * Builds the shop's labels, close area and refusal timer and wires their handlers. Pointer moves
 * turn a "Купить" label red, and a move over the window's own surface turns all four black. A
 * click on one runs Buy with that row's price label and a purchase that calls into the running
 * battle, which either hides the row's button or shows the refusal for the timer's 2 s. The close
 * area and the frame only hide the window.
 */
#include "screens/Form9.h"

#include "assets/Pictures.h"
#include "battle/Captions.h"
#include "battle/Form5.h"
#include "battle/Pistols.h"
#include "screens/GameScreens.h"

namespace {

constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kGreen = Rgb(0, 128, 0);

// Every label of the shop is centred and wraps within its rectangle.
LabelStyle Text(double points, std::uint32_t color) {
  return {.points = points, .color = color, .alignment = Alignment::Center, .word_wrap = true};
}

// Rows 1 to 3 sell the pistols of the battle's table, in its order.
auto PistolOfRow(std::size_t row) {
  // Captures the 1-based row and maps it to the table's 0-based index: row 1 buys rules::kPistols
  // entry 0.
  return [row](::Form5& battle, double price) { return battle.BuyPistol(price, rules::kPistols.at(row - 1)); };
}

}  // namespace

Form9::Form9(const GameScreens& game_)
    : Form(game_.windows, {.name = "Form9", .caption = "Form9", .client_width = 844, .client_height = 449,
                           .left = 247, .top = 134, .background = &assets::Get("Form9", "background"),
                           .back_color = 0, .owner = "Form5"}),
      game(game_),
      Label1(*this, "Label1", {280, 16, 513, 33}, false,
             "У вас не достаточно средств для покупки этого оружия!", Text(14.25, kRed)),
      Label2(*this, "Label2", {392, 72, 305, 65}, true,
             "Оружие имеет большую силу урона и малое количество патронов.", Text(14.25, kBlack)),
      Label3(*this, "Label3", {392, 160, 313, 65}, true,
             "Оружие имеет большое количество патронов и среднюю силу урона.", Text(14.25, kBlack)),
      Label4(*this, "Label4", {400, 256, 305, 73}, true,
             "Оружие имеет большую силу урона и большое количество пуль в обойме.", Text(14.25, kBlack)),
      Label5(*this, "Label5", {392, 344, 305, 73}, true, "+3 бомбы с малым интервалом времени перед взрывом.",
             Text(14.25, kBlack)),
      Label6(*this, "Label6", {728, 60, 73, 33}, true, "160", Text(18, kGreen)),
      Label7(*this, "Label7", {728, 153, 81, 33}, true, "290", Text(18, kGreen)),
      Label8(*this, "Label8", {728, 248, 81, 33}, true, "550", Text(18, kGreen)),
      Label9(*this, "Label9", {728, 344, 81, 33}, true, "350", Text(18, kGreen)),
      Label10(*this, "Label10", {728, 100, 97, 33}, true, "Купить", Text(18, kBlack)),
      Label11(*this, "Label11", {728, 192, 97, 33}, true, "Купить", Text(18, kBlack)),
      Label12(*this, "Label12", {728, 288, 97, 33}, true, "Купить", Text(18, kBlack)),
      Label13(*this, "Label13", {728, 384, 97, 33}, true, "Купить", Text(18, kBlack)),
      Image1(*this, "Image1", {800, 8, 41, 33}, true),
      Timer1(*this, "Timer1", 2000, false) {
  Label10.MouseMove = [this](const MouseEvent&) { Label10_MouseMove(); };
  Label11.MouseMove = [this](const MouseEvent&) { Label11_MouseMove(); };
  Label12.MouseMove = [this](const MouseEvent&) { Label12_MouseMove(); };
  Label13.MouseMove = [this](const MouseEvent&) { Label13_MouseMove(); };
  Label10.Click = [this] { Label10_Click(); };
  Label11.Click = [this] { Label11_Click(); };
  Label12.Click = [this] { Label12_Click(); };
  Label13.Click = [this] { Label13_Click(); };
  Image1.Click = [this] { Image1_Click(); };
  Timer1.Tick = [this] { Timer1_Timer(); };
}

void Form9::Form_MouseMove(const MouseEvent&) {
  // Resets every buy label at once; each label's own move sets only that label red, and only a
  // move over the form clears them.
  for (Label* buy : {&Label10, &Label11, &Label12, &Label13}) buy->SetForeColor(kBlack);
}

void Form9::Label10_MouseMove() { Label10.SetForeColor(kRed); }
void Form9::Label11_MouseMove() { Label11.SetForeColor(kRed); }
void Form9::Label12_MouseMove() { Label12.SetForeColor(kRed); }
void Form9::Label13_MouseMove() { Label13.SetForeColor(kRed); }

void Form9::Label10_Click() { Buy(Label6, Label10, PistolOfRow(1)); }
void Form9::Label11_Click() { Buy(Label7, Label11, PistolOfRow(2)); }
void Form9::Label12_Click() { Buy(Label8, Label12, PistolOfRow(3)); }
void Form9::Label13_Click() {
  // Row 4 sells bombs instead of a pistol, at its own price label.
  Buy(Label9, Label13, [](::Form5& battle, double price) { return battle.BuyBombs(price); });
}

// Hides the refusal and stops the timer, so each refusal is shown once for one interval.
void Form9::Timer1_Timer() {
  Label1.SetVisible(false);
  Timer1.SetEnabled(false);
}

void Form9::Image1_Click() { game.Form9.Hide(); }

// Hides rather than unloads, so the shop keeps its hidden buy labels when it is shown again.
void Form9::FrameClosed() { game.Form9.Hide(); }

// The shop opens only over a running battle; without one there is no money
// to pay with, and every purchase is refused.
void Form9::Buy(Label& price_label, Label& buy, const Purchase& purchase) {
  ::Form5* battle = game.Form5.Get();
  // Refuses when no battle is loaded or the battle declines the purchase; the price is the price
  // label's caption read as a number, 160 for row 1.
  if (!battle || !purchase(*battle, rules::CaptionNumber(price_label.Caption()))) {
    Label1.SetVisible(true);
    Timer1.SetEnabled(true);
    return;
  }
  // Hiding the row's buy label leaves that row no clickable button, so each row can be bought once
  // while this window lives.
  buy.SetVisible(false);
}
