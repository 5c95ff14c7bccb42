// The loading screen: the bar's width tick by tick, held exactly in twips, and
// the battle opening on the first tick at or past 13000 twips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"

namespace {

// The program from its start to a click on "Выживание".
class LoadingScenario : public Scenario {
 public:
  LoadingScenario() {
    Run("start intro\nclick Form1 Picture2\nwait 1000\nclick Form2 Picture3");
    shown_at = NowMs();
    Media();
  }
  double shown_at = 0;
};

TEST(LoadingScreen, OpensInPlaceOfTheMenu) {
  LoadingScenario s;
  EXPECT_EQ(Scenario::StateOf(s.game().Form3), "visible");
  EXPECT_EQ(Scenario::StateOf(s.game().Form2), "unloaded");
  EXPECT_EQ(s.game().Form3->Picture1.Width(), 14);
  EXPECT_EQ(s.game().Form3->Picture1.Left(), 64);
}

struct BarTick {
  long ticks;
  double width_twips;
};

class LoadingBar : public testing::TestWithParam<BarTick> {};

TEST_P(LoadingBar, GrowsBy110TwipsPerTickUntilFull) {
  LoadingScenario s;
  s.Ticks("Form3.Timer1", GetParam().ticks);
  ASSERT_EQ(Scenario::StateOf(s.game().Form3), "visible");
  EXPECT_DOUBLE_EQ(s.game().Form3->Picture1.Width() * 15, GetParam().width_twips);
  EXPECT_EQ(Scenario::StateOf(s.game().Form5), "unloaded");
  EXPECT_TRUE(s.game().Form3->Timer1.Enabled());
  EXPECT_EQ(s.Media(), std::vector<std::string>{}) << "the menu music plays on";
}

INSTANTIATE_TEST_SUITE_P(LoadingScreen, LoadingBar,
                         testing::Values(BarTick{1, 320}, BarTick{2, 430}, BarTick{58, 6590},
                                         BarTick{115, 12860}, BarTick{116, 12970}),
                         [](const testing::TestParamInfo<BarTick>& param) {
                           return "Tick" + std::to_string(param.param.ticks);
                         });

TEST(LoadingScreen, The117thTickOpensTheBattleThenStopsTheMenuMusic) {
  LoadingScenario s;
  s.Ticks("Form3.Timer1", 116);
  s.Ticks("Form3.Timer1", 1);
  EXPECT_EQ(s.NowMs() - s.shown_at, 117 * 15.625) << "the 1 ms timer runs at the timer resolution";
  EXPECT_EQ(Scenario::StateOf(s.game().Form3), "unloaded");
  EXPECT_EQ(Scenario::StateOf(s.game().Form5), "visible");
  const std::vector<std::string> media = s.Media();
  EXPECT_EQ(media, (std::vector<std::string>{"play music.mp3", "close logo.mp3"}));
  // The battle runs from here: its first damage tick writes the money.
  s.Run("wait 100");
  EXPECT_EQ(s.game().Form5->Label1.Caption(), "0");
}

}  // namespace
