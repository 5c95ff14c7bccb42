// Form9: the shop, in front of the battle, which runs on behind it.
//
// Four rows, each described, priced and bought with its own labels: row 1 is
// Label2, Label6 and Label10, and so on to row 4 (Label5, Label9, Label13).
// A purchase reads the price from the row's price label as a number and makes
// the purchase in the battle (Form5::BuyPistol, Form5::BuyBombs), which pays
// it from its money display; the pistols' figures are the battle's own table.
// Short of money, Label1 shows the refusal for 2 s (Timer1); otherwise the
// row's "Купить" label hides for the rest of the battle. Image1, an invisible
// area over the drawn close button, and the window's frame hide the shop; it
// is unloaded only by the end screen.
#pragma once

#include <functional>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

class Form5;
struct GameScreens;

class Form9 : public Form {
 public:
  explicit Form9(const GameScreens& game);

  void Form_MouseMove(const MouseEvent& event) override;
  void Label10_MouseMove();
  void Label11_MouseMove();
  void Label12_MouseMove();
  void Label13_MouseMove();
  void Label10_Click();
  void Label11_Click();
  void Label12_Click();
  void Label13_Click();
  void Timer1_Timer();
  void Image1_Click();
  // Closing the shop's frame hides it, as its close area does.
  void FrameClosed() override;

  const GameScreens& game;

  Label Label1;  // the refusal, hidden until a purchase is refused
  Label Label2;  // row descriptions
  Label Label3;
  Label Label4;
  Label Label5;
  Label Label6;  // row prices
  Label Label7;
  Label Label8;
  Label Label9;
  Label Label10;  // "Купить", one per row
  Label Label11;
  Label Label12;
  Label Label13;
  Image Image1;  // the close area
  Timer Timer1;  // ends the refusal after 2 s

 private:
  // Makes a row's purchase in the battle at `price`; true when it was paid.
  using Purchase = std::function<bool(::Form5& battle, double price)>;

  void Buy(Label& price, Label& buy, const Purchase& purchase);
};
