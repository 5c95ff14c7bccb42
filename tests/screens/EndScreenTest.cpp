// The end screen: the video EndingKind chooses, the battle screen and the shop
// unloaded as it loads (also with the shop open), and the click that ends the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"

namespace {

// Runs once without the shop and once with it opened by E, then waits a second at a time until
// Form10 loads or 120 s pass; if it never loads, the ASSERT stops the case with its message.
// EndingKind 1 goes with the loss video, dead.wmv.
TEST(EndScreen, StandingStillLosesAndPlaysTheLossVideo) {
  for (bool shop_open : {false, true}) {
    SCOPED_TRACE(shop_open ? "shop open" : "shop never opened");
    Scenario s;
    s.Run("start battle");
    if (shop_open) s.PressE();
    for (int second = 0; second < 120 && !s.game().Form10.Loaded(); ++second) s.Run("wait 1000");
    ASSERT_EQ(Scenario::StateOf(s.game().Form10), "visible") << "an enemy reaches the player";
    EXPECT_EQ(s.Field("EndingKind"), 1);
    EXPECT_EQ(Scenario::StateOf(s.game().Form5), "unloaded");
    EXPECT_EQ(Scenario::StateOf(s.game().Form9), "unloaded");
    const std::vector<std::string> media = s.Media();
    EXPECT_TRUE(Contains(media, "video Form10.MM open /Video/dead.wmv"));
    EXPECT_TRUE(Contains(media, "video Form10.MM play"));
  }
}

// One row: the EndingKind to set, whether the shop is visible and whether it is loaded when the
// end screen shows, and the video Form10 is expected to open.
struct Ending {
  int ending_kind;
  bool shop_visible;
  bool shop_loaded;
  const char* video;
};

class Endings : public testing::TestWithParam<Ending> {};

TEST_P(Endings, PlayTheirVideoAndCloseTheBattleAndTheShop) {
  const Ending& e = GetParam();
  Scenario s;
  s.Run("start battle\nwait 500");
  // A row that wants the shop loaded but not visible opens it with E, then relies on the click on
  // Form9's Image1 to hide it.
  if (e.shop_loaded) s.PressE();
  if (e.shop_loaded && !e.shop_visible) s.Run("click Form9 Image1");
  s.Run("set EndingKind " + std::to_string(e.ending_kind));
  // Called only to drop the media calls made so far, so the check below sees just those the end
  // screen makes.
  s.Media();
  s.game().Form10.Show();  // as the battle does on a loss or a win

  EXPECT_EQ(Scenario::StateOf(s.game().Form10), "visible");
  EXPECT_EQ(Scenario::StateOf(s.game().Form5), "unloaded");
  EXPECT_EQ(Scenario::StateOf(s.game().Form9), "unloaded");
  EXPECT_EQ(s.Media(), (std::vector<std::string>{std::string("video Form10.MM open ") + e.video,
                                                  "video Form10.MM play"}));
  // The battle's timers are gone with it: nothing more happens, the video
  // is never closed.
  s.Run("wait 10000");
  // After ten more seconds there are no new media calls, and the end screen stays up.
  EXPECT_EQ(s.Media(), std::vector<std::string>{});
  EXPECT_EQ(Scenario::StateOf(s.game().Form10), "visible");
}

// No row has the shop visible but not loaded, since the name below would call that NoShop.
INSTANTIATE_TEST_SUITE_P(EndScreen, Endings,
                         testing::Values(Ending{1, false, false, "/Video/dead.wmv"},
                                         Ending{1, true, true, "/Video/dead.wmv"},
                                         Ending{1, false, true, "/Video/dead.wmv"},
                                         Ending{2, false, false, "/Video/end.wmv"},
                                         Ending{2, true, true, "/Video/end.wmv"}),
                         [](const testing::TestParamInfo<Ending>& param) {
                           // Not loaded always gives NoShop; otherwise visibility chooses between
                           // ShopOpen and ShopHidden. For example, Ending{1, false, true} is named
                           // Kind1ShopHidden.
                           return "Kind" + std::to_string(param.param.ending_kind) +
                                  (!param.param.shop_loaded   ? "NoShop"
                                   : param.param.shop_visible ? "ShopOpen"
                                                              : "ShopHidden");
                         });

// One row: the test's name, the script run once the end screen shows, and whether the program must
// end.
struct EndClick {
  const char* name;
  const char* script;
  bool ends;
};

class EndClicks : public testing::TestWithParam<EndClick> {};

// Ending is checked twice, on the window system and on the backend's quit request, and both must
// match the row.
TEST_P(EndClicks, OnlyTheVideoBoxEndsTheProgram) {
  Scenario s;
  s.Run("start battle\nset EndingKind 2");
  s.game().Form10.Show();
  s.Run(GetParam().script);
  EXPECT_EQ(s.sim().windows().Ended(), GetParam().ends);
  EXPECT_EQ(s.sim().backend().QuitRequested(), GetParam().ends);
}

// x 56 ends the program and x 55 does not, so the video box's left edge is x 56 in Form10.
// Pressing inside and releasing on the strip does not count as a click.
INSTANTIATE_TEST_SUITE_P(
    EndScreen, EndClicks,
    testing::Values(EndClick{"VideoBox", "click Form10 Picture1", true},
                    EndClick{"VideoBoxLeftEdge", "mouse down Form10 56 300\nmouse up Form10 56 300", true},
                    EndClick{"StripLeftOfTheVideo", "mouse down Form10 55 300\nmouse up Form10 55 300", false},
                    EndClick{"PressOnVideoReleaseOnStrip", "mouse down Form10 300 300\nmouse up Form10 20 300", false},
                    EndClick{"MoveOnly", "mouse move Form10 300 300", false}),
    [](const testing::TestParamInfo<EndClick>& param) { return std::string(param.param.name); });

}  // namespace
