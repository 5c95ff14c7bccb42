// The main menu: its music and backdrop, the highlights and the hint box by
// pointer position, the 19 s restart of the backdrop, and its two buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"

namespace {

// The two calls each start of the backdrop makes, both on opening and on every restart.
const std::vector<std::string> kBackdropStart{"video Form2.MM1 open /Video/logo.wmv", "video Form2.MM1 play"};

// The program from its start to the menu, skipping the intro at 1 s.
class MenuScenario : public Scenario {
 public:
  // The media calls are dropped before the skip click, so the first Media() in a test starts with
  // the click's calls. opened_at is 1000 ms.
  MenuScenario() {
    Run("start intro\nwait 1000");
    Media();
    Run("click Form1 Picture2");
    opened_at = NowMs();
  }
  Form2& menu() { return *game().Form2.Get(); }
  double opened_at = 0;
};

// The hint box, Picture11, starts off screen at top -200 and shows Picture14's image. The two
// buttons start with their unlit images, Picture10 and Picture8.
TEST(Menu, LoadsWithMusicBackdropAndTheHintOutOfSight) {
  MenuScenario s;
  std::vector<std::string> expected{"video Form1.MM close", "play logo.mp3"};
  expected.insert(expected.end(), kBackdropStart.begin(), kBackdropStart.end());
  EXPECT_EQ(s.Media(), expected);
  EXPECT_EQ(s.menu().Picture11.Top(), -200);
  EXPECT_EQ(s.menu().Picture11.Left(), 568);
  EXPECT_TRUE(SamePicture(s.menu().Picture11, s.menu().Picture14));
  EXPECT_TRUE(SamePicture(s.menu().Picture3, s.menu().Picture10));
  EXPECT_TRUE(SamePicture(s.menu().Picture4, s.menu().Picture8));
}

// hint_top is 208 while the hint shows and -200 once it is hidden. The hint keeps the last picture
// it was given even when hidden.
struct Pointing {
  const char* name;
  std::vector<const char*> moves;
  bool survival_lit;
  bool exit_lit;
  double hint_top;
  const char* hint;  // the store whose picture the hint box shows
};

class Highlights : public testing::TestWithParam<Pointing> {};

TEST_P(Highlights, FollowThePointerUntilItCrossesTheBackdrop) {
  MenuScenario s;
  for (const char* move : GetParam().moves) s.Run(move);
  Form2& m = s.menu();
  EXPECT_TRUE(SamePicture(m.Picture3, GetParam().survival_lit ? m.Picture9 : m.Picture10));
  EXPECT_TRUE(SamePicture(m.Picture4, GetParam().exit_lit ? m.Picture7 : m.Picture8));
  EXPECT_EQ(m.Picture11.Top(), GetParam().hint_top);
  EXPECT_EQ(m.Picture11.Left(), 568);
  // The store is found by name and read as a PictureBox, so each row's hint must name a picture
  // box.
  const auto* store = static_cast<const PictureBox*>(m.FindControl(GetParam().hint));
  EXPECT_TRUE(SamePicture(m.Picture11, *store));
}

// On the strip or the backdrop both buttons go out and the hint moves to -200. Over the hint box
// nothing changes. (56, 168) and (304, 340) still light their buttons.
INSTANTIATE_TEST_SUITE_P(
    Menu, Highlights,
    testing::Values(
        Pointing{"Survival", {"move Form2 Picture3"}, true, false, 208, "Picture12"},
        Pointing{"Exit", {"move Form2 Picture4"}, false, true, 208, "Picture14"},
        Pointing{"ExitHintAtTheSamePlace", {"move Form2 Picture3", "move Form2 Picture4"}, true, true, 208,
                 "Picture14"},
        Pointing{"StripBetweenTheButtons", {"move Form2 Picture3", "mouse move Form2 180 250"}, false, false, -200,
                 "Picture12"},
        Pointing{"Backdrop", {"move Form2 Picture4", "mouse move Form2 900 60"}, false, false, -200, "Picture14"},
        Pointing{"HintBoxHasNoHandler", {"move Form2 Picture4", "mouse move Form2 700 250"}, false, true, 208,
                 "Picture14"},
        Pointing{"ButtonEdges", {"mouse move Form2 56 168", "mouse move Form2 304 340"}, true, true, 208,
                 "Picture14"}),
    [](const testing::TestParamInfo<Pointing>& param) { return std::string(param.param.name); });

// Each round waits until 1 ms before the next restart, then 1 ms more. Round 1 waits 1000 + 19000
// - 1 - 1000 = 18999 and restarts at 20000; round 2 again waits 18999, since it starts from 20000.
TEST(Menu, BackdropRestartsEvery19Seconds) {
  MenuScenario s;
  s.Media();
  std::vector<std::string> restart{"video Form2.MM1 close"};
  restart.insert(restart.end(), kBackdropStart.begin(), kBackdropStart.end());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("restart " + std::to_string(round));
    s.Run("wait " + std::to_string(s.opened_at + 19000.0 * round - 1 - s.NowMs()));
    EXPECT_EQ(s.Media(), std::vector<std::string>{});
    s.Run("wait 1");
    EXPECT_EQ(s.Media(), restart);
  }
}

// Waiting 30 s, longer than the 19 s restart, shows that no Form2 media call comes after the menu
// is unloaded.
TEST(Menu, SurvivalOpensTheLoadingScreenAndUnloadsTheMenu) {
  MenuScenario s;
  s.Run("wait 500");
  s.Media();
  s.Run("click Form2 Picture3");
  EXPECT_EQ(Scenario::StateOf(s.game().Form3), "visible");
  EXPECT_EQ(Scenario::StateOf(s.game().Form2), "unloaded");
  EXPECT_FALSE(Contains(s.Media(), "close logo.mp3")) << "the menu music plays on";
  // The backdrop's timer went with the menu.
  s.Run("wait 30000");
  for (const std::string& call : s.Media()) EXPECT_EQ(call.find("Form2"), std::string::npos) << call;
}

// Exit both ends the window system and asks the backend to quit.
TEST(Menu, ExitEndsTheProgram) {
  MenuScenario s;
  s.Run("click Form2 Picture4");
  EXPECT_TRUE(s.sim().windows().Ended());
  EXPECT_TRUE(s.sim().backend().QuitRequested());
}

}  // namespace
