// The shop: purchases and refusals, the rows' effects, the refusal message's
// 2 s, the hover colours, the close area, and the money display that a
// purchase brings up to date at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"

namespace {

// Drives the shop screen (Form9) over a running battle (Form5) through ShopScenario, which starts
// a battle, sets Money, lets the battle show it and opens the shop with E. Rows 1 to 4 are the buy
// labels Label10 to Label13; clicking one either spends Money and hides the label, or shows the
// refusal message Label1 with its Timer1. Table-driven suites check single purchases, purchase
// chains, the refusal message's timing, the hover colours and the close area. Other tests cover a
// bomb fuse, frame close and a shop with no battle.
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kRed = Rgb(255, 0, 0);

// A battle with `money` shown in the money display and the shop open over it.
class ShopScenario : public Scenario {
 public:
  // The 100 ms wait gives the battle time to write Money into its display before the shop opens,
  // since a purchase goes by the amount shown.
  explicit ShopScenario(double money) {
    Run("start battle\nset Money " + std::to_string(money) + "\nwait 100");
    PressE();
  }

  Form9& shop() { return *game().Form9.Get(); }
  Form5& battle() { return *game().Form5.Get(); }
  // Row 1 maps to "Label10" and row 4 to "Label13"; the cast takes the found control to be a
  // Label.
  Label& BuyLabel(int row) { return *static_cast<Label*>(shop().FindControl("Label" + std::to_string(row + 9))); }
  void Buy(int row) { Run("click Form9 Label" + std::to_string(row + 9)); }
};

TEST(Shop, OpensWithItsLabelsOverTheRunningBattle) {
  ShopScenario s(0);
  ASSERT_EQ(Scenario::StateOf(s.game().Form9), "visible");
  EXPECT_EQ(Scenario::StateOf(s.game().Form5), "visible");
  // The shop does not stop the battle's Timer1, and its own refusal timer starts off.
  EXPECT_TRUE(s.battle().Timer1.Enabled());
  EXPECT_FALSE(s.shop().Label1.Visible());
  EXPECT_FALSE(s.shop().Timer1.Enabled());
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(s.BuyLabel(row).Visible()) << "row " << row;
  // The battle goes on behind the shop.
  const double clock = s.Field("BattleClock");
  // BattleClock rises by one per second of game time, so 2000 ms adds exactly 2.
  s.Run("wait 2000");
  EXPECT_EQ(s.Field("BattleClock"), clock + 2);
}

// The battle fields a purchase may change; fuse_ms is the battle's Timer4 interval.
struct Effect {
  double weapon_damage;
  double clip_bar_step;
  int bombs;
  double fuse_ms;
};

// The battle's starting values, which stay as they are after a refused purchase.
constexpr Effect kNothingBought{10, 0.9, 3, 2000};

// money is set before the shop opens; money_after and effect are what one click on row must leave.
struct Purchase {
  double money;
  int row;
  bool bought;
  double money_after;
  Effect effect;
};

class SinglePurchases : public testing::TestWithParam<Purchase> {};

TEST_P(SinglePurchases, BuyWhenTheMoneyShownReachesThePrice) {
  const Purchase& p = GetParam();
  ShopScenario s(p.money);
  s.Buy(p.row);
  EXPECT_EQ(s.Field("Money"), p.money_after);
  EXPECT_EQ(s.Field("WeaponDamage"), p.effect.weapon_damage);
  EXPECT_EQ(s.Field("ClipBarStep"), p.effect.clip_bar_step);
  EXPECT_EQ(s.Field("Bombs"), p.effect.bombs);
  EXPECT_EQ(s.battle().Timer4.Interval(), p.effect.fuse_ms);
  // Only Timer4's interval may change, and a purchase never starts it.
  EXPECT_FALSE(s.battle().Timer4.Enabled()) << "buying never lights a fuse";
  EXPECT_EQ(s.BuyLabel(p.row).Visible(), !p.bought);
  EXPECT_EQ(s.shop().Label1.Visible(), !p.bought) << "the refusal message";
  EXPECT_EQ(s.shop().Timer1.Enabled(), !p.bought);
  // The display shows whole money, e.g. 840 becomes "840".
  EXPECT_EQ(s.battle().Label1.Caption(), std::to_string(static_cast<long>(p.money_after)));
  EXPECT_EQ(Scenario::StateOf(s.game().Form9), "visible") << "buying leaves the shop open";
}

// The rows cost 160, 290, 550 and 350; e.g. 1000 on row 3 leaves 1000 - 550 = 450 and sets damage
// 31 and bar step 0.7.
INSTANTIATE_TEST_SUITE_P(
    Shop, SinglePurchases,
    testing::Values(
        // Money equal to the price buys and leaves 0; one less is refused.
        Purchase{160, 1, true, 0, {40, 2, 3, 2000}}, Purchase{159, 1, false, 159, kNothingBought},
        Purchase{290, 2, true, 0, {8, 0.3, 3, 2000}}, Purchase{289, 2, false, 289, kNothingBought},
        Purchase{550, 3, true, 0, {31, 0.7, 3, 2000}}, Purchase{549, 3, false, 549, kNothingBought},
        Purchase{350, 4, true, 0, {10, 0.9, 6, 400}}, Purchase{349, 4, false, 349, kNothingBought},
        // 1000 buys any row, 90 none.
        Purchase{1000, 1, true, 840, {40, 2, 3, 2000}}, Purchase{1000, 2, true, 710, {8, 0.3, 3, 2000}},
        Purchase{1000, 3, true, 450, {31, 0.7, 3, 2000}}, Purchase{1000, 4, true, 650, {10, 0.9, 6, 400}},
        Purchase{90, 1, false, 90, kNothingBought}, Purchase{90, 2, false, 90, kNothingBought},
        Purchase{90, 3, false, 90, kNothingBought}, Purchase{90, 4, false, 90, kNothingBought},
        // 500 buys row 1, 2 or 4 alone, not row 3.
        Purchase{500, 1, true, 340, {40, 2, 3, 2000}}, Purchase{500, 2, true, 210, {8, 0.3, 3, 2000}},
        Purchase{500, 3, false, 500, kNothingBought}, Purchase{500, 4, true, 150, {10, 0.9, 6, 400}}),
    [](const testing::TestParamInfo<Purchase>& param) {
      // Gives names such as "Money1000Row3".
      return "Money" + std::to_string(static_cast<int>(param.param.money)) + "Row" + std::to_string(param.param.row);
    });

// bought marks which rows ended up hidden; refused is whether the refusal message shows at the
// end.
struct Sequence {
  const char* name;
  double money;
  std::vector<int> rows;  // clicked in this order, with no time between
  double money_after;
  std::vector<bool> bought;  // rows 1 to 4
  double weapon_damage;
  double clip_bar_step;
  bool refused;
};

class PurchaseSequences : public testing::TestWithParam<Sequence> {};

TEST_P(PurchaseSequences, EachPurchaseSeesTheMoneyTheLastOneLeft) {
  const Sequence& q = GetParam();
  ShopScenario s(q.money);
  for (int row : q.rows) s.Buy(row);
  EXPECT_EQ(s.Field("Money"), q.money_after);
  EXPECT_EQ(s.battle().Label1.Caption(), std::to_string(static_cast<long>(q.money_after)));
  // bought[0] is row 1, so each label's visibility is the inverse of its entry.
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(s.BuyLabel(row).Visible(), !q.bought[row - 1]) << "row " << row;
  EXPECT_EQ(s.Field("WeaponDamage"), q.weapon_damage);
  EXPECT_EQ(s.Field("ClipBarStep"), q.clip_bar_step);
  EXPECT_EQ(s.shop().Label1.Visible(), q.refused);
}

// E.g. 1000 on rows 1 then 3 leaves 1000 - 160 - 550 = 290 with damage 31 from row 3, the last
// pistol bought. 500 on rows 1, 2, 4 leaves 50 and refuses the bombs' 350. 400 on row 4 then row 1
// leaves 50 and refuses the pistol.
INSTANTIATE_TEST_SUITE_P(
    Shop, PurchaseSequences,
    testing::Values(
        Sequence{"TwoPistolsThenBombsShort", 500, {1, 2, 4}, 50, {true, true, false, false}, 8, 0.3, true},
        Sequence{"LastPistolBoughtCounts", 1000, {1, 3}, 290, {true, false, true, false}, 31, 0.7, false},
        Sequence{"LastPistolBoughtCountsReversed", 1000, {3, 1}, 290, {true, false, true, false}, 40, 2, false},
        Sequence{"ThreePistolsSpendAll", 1000, {2, 1, 3}, 0, {true, true, true, false}, 31, 0.7, false},
        // Before the next damage tick the display already shows 50: the
        // pistol is refused and Money never goes below zero.
        Sequence{"SecondPurchaseSeesTheNewMoney", 400, {4, 1}, 50, {false, false, false, true}, 10, 0.9, true},
        Sequence{"BoughtRowClickedAgainChangesNothing", 1000, {2, 2}, 710, {false, true, false, false}, 8, 0.3,
                 false}),
    [](const testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// Checks the display right after the click, with the clock unchanged, so no battle tick can have
// written the new amount.
TEST(Shop, PurchaseWritesTheNewMoneyIntoTheDisplayAtOnce) {
  ShopScenario s(400);
  const double t = s.NowMs();
  s.Buy(4);
  EXPECT_EQ(s.NowMs(), t) << "no damage tick between the click and the check";
  EXPECT_EQ(s.battle().Label1.Caption(), "50");
  s.Run("wait 100");
  EXPECT_EQ(s.battle().Label1.Caption(), "50") << "the damage tick writes the same amount";
}

// Plants a bomb with the shop closed, buys row 4 1000 ms into the 2000 ms fuse, and expects the
// explosion 400 ms after the purchase.
TEST(Shop, BombsBoughtDuringAFuseRestartItAt400Ms) {
  ShopScenario s(1000);
  s.Run("click Form9 Image1\nkey down Q");
  // Steps the input timer one tick at a time until the bomb is planted, giving up after 20 ticks
  // so the ASSERT below reports it.
  for (int tick = 0; tick < 20 && !s.battle().Timer4.Enabled(); ++tick) s.Ticks("Form5.Timer2", 1);
  s.Run("key up Q");
  ASSERT_TRUE(s.battle().Timer4.Enabled()) << "Q plants a bomb";

  s.Run("wait 1000");
  s.PressE();
  const double bought_at = s.NowMs();
  // Empties the recorded media calls so the check below sees only calls made after the purchase.
  s.Media();
  s.Buy(4);
  EXPECT_EQ(s.Field("Bombs"), 6);
  s.Ticks("Form5.Timer4", 1);
  EXPECT_EQ(s.NowMs(), bought_at + 400) << "the burning fuse starts over at 400 ms";
  EXPECT_TRUE(Contains(s.Media(), "play bah.mp3"));
  EXPECT_EQ(s.Field("Bombs"), 5) << "the bomb leaves the supply as it explodes";
  EXPECT_FALSE(s.battle().Timer4.Enabled());

  // Every later bomb has the short fuse.
  s.Run("click Form9 Image1\nwait 3000\nkey down Q");
  for (int tick = 0; tick < 20 && !s.battle().Timer4.Enabled(); ++tick) s.Ticks("Form5.Timer2", 1);
  s.Run("key up Q");
  ASSERT_TRUE(s.battle().Timer4.Enabled()) << "the next bomb is planted once the fire is out";
  const double planted_at = s.NowMs();
  s.Ticks("Form5.Timer4", 1);
  EXPECT_EQ(s.NowMs(), planted_at + 400);
}

struct RefusalTiming {
  const char* name;
  const char* between;  // script run 500 ms after the refusal
  // Says whether `between` leaves the shop hidden or open, checked before the wait below.
  bool shop_visible;    // at the end of `between`
};

class RefusalMessage : public testing::TestWithParam<RefusalTiming> {};

// Row 1 costs 160 and the money is 0, so the click is refused.
TEST_P(RefusalMessage, StaysExactlyTwoSecondsFromTheFirstRefusal) {
  ShopScenario s(0);
  s.Buy(1);
  const double refused_at = s.NowMs();
  ASSERT_TRUE(s.shop().Label1.Visible());
  s.Run("wait 500");
  s.Run(GetParam().between);
  EXPECT_EQ(Scenario::StateOf(s.game().Form9), GetParam().shop_visible ? "visible" : "hidden");
  // Waits until 1999 ms after the refusal whatever `between` took; e.g. with an empty `between`
  // the clock stands 500 ms after the refusal and this waits 1499 ms, then the next 1 ms hides the
  // message.
  s.Run("wait " + std::to_string(refused_at + 1999 - s.NowMs()));
  EXPECT_TRUE(s.shop().Label1.Visible());
  s.Run("wait 1");
  EXPECT_FALSE(s.shop().Label1.Visible());
  EXPECT_FALSE(s.shop().Timer1.Enabled());
}

// RefusedAgain clicks row 3 1000 ms after the first refusal; the message still goes at 2000 ms
// from the first.
INSTANTIATE_TEST_SUITE_P(
    Shop, RefusalMessage,
    testing::Values(RefusalTiming{"ShopLeftOpen", "", true},
                    RefusalTiming{"ShopClosedAndReopened", "click Form9 Image1\nwait 500\nkey down E\nwait 20\nkey up E",
                                  true},
                    RefusalTiming{"ShopClosed", "click Form9 Image1", false},
                    // A second refusal does not prolong the message.
                    RefusalTiming{"RefusedAgain", "wait 500\nclick Form9 Label12", true}),
    [](const testing::TestParamInfo<RefusalTiming>& param) { return std::string(param.param.name); });

TEST(Shop, BoughtRowStaysGoneAfterCloseAndReopen) {
  ShopScenario s(1000);
  s.Buy(2);
  s.Run("click Form9 Image1\nwait 300");
  s.PressE();
  ASSERT_EQ(Scenario::StateOf(s.game().Form9), "visible");
  // Label11 is row 2, bought above for 290, leaving 710.
  EXPECT_FALSE(s.shop().Label11.Visible());
  // A click where the label was reaches the shop's background only.
  s.Run("mouse down Form9 776 208\nmouse up Form9 776 208");
  EXPECT_EQ(s.Field("Money"), 710);
  EXPECT_EQ(s.Field("WeaponDamage"), 8);
}

struct Hover {
  const char* name;
  std::vector<const char*> moves;
  // One entry per label, row 1 first; true expects red.
  std::vector<bool> red;  // Label10 to Label13
};

class BuyLabelColours : public testing::TestWithParam<Hover> {};

TEST_P(BuyLabelColours, FollowTheLastMove) {
  ShopScenario s(0);
  for (const char* move : GetParam().moves) s.Run(move);
  for (int row = 1; row <= 4; ++row)
    EXPECT_EQ(s.BuyLabel(row).ForeColor(), GetParam().red[row - 1] ? kRed : kBlack) << "row " << row;
}

// Moving onto another buy label does not clear the first, and other controls leave colours as they
// are; only a move over the background turns them all black.
INSTANTIATE_TEST_SUITE_P(
    Shop, BuyLabelColours,
    testing::Values(Hover{"AtStart", {}, {false, false, false, false}},
                    Hover{"OverOne", {"move Form9 Label10"}, {true, false, false, false}},
                    Hover{"OverTwo", {"move Form9 Label10", "move Form9 Label12"}, {true, false, true, false}},
                    Hover{"BackgroundClearsAll",
                          {"move Form9 Label10", "move Form9 Label13", "mouse move Form9 100 420"},
                          {false, false, false, false}},
                    Hover{"OtherLabelsChangeNothing",
                          {"move Form9 Label11", "move Form9 Label3", "move Form9 Label7", "move Form9 Image1"},
                          {false, true, false, false}}),
    [](const testing::TestParamInfo<Hover>& param) { return std::string(param.param.name); });

struct ClosePoint {
  double x, y;
  // hides tells whether a press and release at x, y hide the shop.
  bool hides;
};

class CloseArea : public testing::TestWithParam<ClosePoint> {};

TEST_P(CloseArea, HidesTheShopWithoutUnloadingIt) {
  ShopScenario s(1000);
  // Buying row 1 first lets the check below see that the hidden shop keeps its state.
  s.Buy(1);
  const ClosePoint& p = GetParam();
  // std::to_string writes a double with six decimals, e.g. "800.000000 8.000000".
  const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
  s.Run("mouse down Form9 " + at + "\nmouse up Form9 " + at);
  EXPECT_EQ(Scenario::StateOf(s.game().Form9), p.hides ? "hidden" : "visible");
  EXPECT_FALSE(s.shop().Label10.Visible()) << "the shop keeps its state";
  EXPECT_EQ(Scenario::StateOf(s.game().Form5), "visible");
}

// The points bracket the square from 800 to 840 in x and from 8 to 40 in y, edges included: 799,
// 841, 7 and 41 fall outside.
INSTANTIATE_TEST_SUITE_P(Shop, CloseArea,
                         testing::Values(ClosePoint{800, 8, true}, ClosePoint{840, 40, true},
                                         ClosePoint{820, 20, true}, ClosePoint{799, 20, false},
                                         ClosePoint{841, 20, false}, ClosePoint{820, 41, false},
                                         ClosePoint{820, 7, false}),
                         [](const testing::TestParamInfo<ClosePoint>& param) {
                           // Gives names such as "At800x8".
                           return "At" + std::to_string(static_cast<int>(param.param.x)) + "x" +
                                  std::to_string(static_cast<int>(param.param.y));
                         });

// Closing the shop's window frame hides it, and the windows do not end.
TEST(Shop, FrameCloseHidesTheShopAndTheBattleGoesOn) {
  ShopScenario s(0);
  s.sim().windows().DispatchFrameClose(s.shop());
  EXPECT_EQ(Scenario::StateOf(s.game().Form9), "hidden");
  EXPECT_FALSE(s.sim().windows().Ended());
  EXPECT_TRUE(s.battle().Timer1.Enabled());
}

// The shop is shown straight from the intro, with no battle loaded; row 4 is refused even with
// 1000 money and no bombs are added.
TEST(Shop, WithoutABattleEveryPurchaseIsRefused) {
  Scenario s;
  s.Run("start intro");
  s.game().Form9.Show();
  s.Run("set Money 1000\nclick Form9 Label13");
  EXPECT_TRUE(s.game().Form9->Label1.Visible());
  EXPECT_TRUE(s.game().Form9->Label13.Visible());
  EXPECT_EQ(s.Field("Bombs"), 0);
}

}  // namespace
