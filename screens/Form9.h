// Form9: the shop, in front of the battle, which runs on behind it.
//
// Four rows, each described, priced and bought with its own labels: row 1 is
// Label2, Label6 and Label10, and so on to row 4 (Label5, Label9, Label13).
// A purchase reads the money from the battle screen's money display and the
// price from the row's price label, and compares the two as numbers. Short of
// money, Label1 shows the refusal for 2 s (Timer1); otherwise the price comes
// off Money, the row takes effect and its "Купить" label hides for the rest
// of the battle. The new Money is written into the money display at once, so
// a second purchase before the next damage tick compares with the true
// amount. Image1, an invisible area over the drawn close button, and the
// window's frame hide the shop; it is unloaded only by the end screen.
#pragma once

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Timer.h"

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
  // The effect of buying a row, applied after the price is paid.
  void BlackPistolBought();
  void CompactPistolBought();
  void SilverPistolBought();
  void BombsBought();

  void Buy(Label& price, Label& buy, void (Form9::*effect)());
  // The money as the battle screen displays it, as a number.
  double MoneyShown() const;
};
