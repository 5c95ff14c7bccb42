// The intro: the second copy refused, the video, the skip button's highlight,
// and its two ways to the menu, of which only the first counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"

namespace {

// Controls().front() is the skip button, so it comes first in the control order. It starts with
// Picture4's image, the unlit one that SkipHighlight compares against.
TEST(Intro, StartsTheIntroVideoUnderTheSkipButton) {
  Scenario s;
  s.Run("start intro");
  EXPECT_EQ(Scenario::StateOf(s.game().Form1), "visible");
  EXPECT_EQ(s.Media(), (std::vector<std::string>{"video Form1.MM open /Video/first.wmv", "video Form1.MM play"}));
  const Form1& intro = *s.game().Form1.Get();
  EXPECT_EQ(intro.Controls().front(), &intro.Picture2) << "the skip button lies above the video";
  EXPECT_TRUE(intro.Picture2.SunkenFrame());
  EXPECT_TRUE(SamePicture(intro.Picture2, intro.Picture4));
  EXPECT_EQ(intro.Layout().caption, "Brennok");
}

// With another copy reported running, the program ends and asks to quit at once. Twenty seconds
// later it has still made no media calls and never loaded the menu.
TEST(Intro, ASecondCopyEndsBeforeShowingAnything) {
  Scenario s;
  s.sim().backend().SetOtherCopyRunning(true);
  s.Run("start intro");
  EXPECT_TRUE(s.sim().windows().Ended());
  EXPECT_TRUE(s.sim().backend().QuitRequested());
  EXPECT_FALSE(s.game().Form1.Visible());
  s.Run("wait 20000");
  EXPECT_EQ(s.Media(), std::vector<std::string>{}) << "no video, no music";
  EXPECT_EQ(Scenario::StateOf(s.game().Form2), "unloaded");
}

// One row: the test's name, the moves run in order after the intro starts, and whether the skip
// button ends up lit.
struct SkipHover {
  const char* name;
  std::vector<const char*> moves;
  bool lit;
};

class SkipHighlight : public testing::TestWithParam<SkipHover> {};

// Lit means Picture2 shows Picture3's image; unlit means Picture4's.
TEST_P(SkipHighlight, LightsOnTheButtonAndGoesOutOverTheVideo) {
  Scenario s;
  s.Run("start intro");
  for (const char* move : GetParam().moves) s.Run(move);
  const Form1& intro = *s.game().Form1.Get();
  EXPECT_TRUE(SamePicture(intro.Picture2, GetParam().lit ? intro.Picture3 : intro.Picture4));
}

// (943, 455) lights the button and (944, 455) puts it out, so its bottom-right corner is at x 943,
// y 455.
INSTANTIATE_TEST_SUITE_P(
    Intro, SkipHighlight,
    testing::Values(SkipHover{"OnTheButton", {"move Form1 Picture2"}, true},
                    SkipHover{"BackOverTheVideo", {"move Form1 Picture2", "mouse move Form1 500 200"}, false},
                    // Left of the video only the window's background shows.
                    SkipHover{"StripLeftOfTheVideo", {"move Form1 Picture2", "mouse move Form1 30 200"}, true},
                    SkipHover{"ButtonCorners", {"mouse move Form1 824 400", "mouse move Form1 943 455"}, true},
                    SkipHover{"JustOutsideTheButton", {"move Form1 Picture2", "mouse move Form1 944 455"}, false}),
    [](const testing::TestParamInfo<SkipHover>& param) { return std::string(param.param.name); });

// One row: when the skip click happens, when the menu must appear, and whether the intro video
// gets closed.
struct WayOut {
  const char* name;
  double skip_at;  // ms, or a negative number for no click
  double menu_at;
  bool video_closed;
};

class WaysOut : public testing::TestWithParam<WayOut> {};

// The timer path waits menu_at - 1 ms, checks the menu is not there yet, then waits 1 ms more. For
// TimerAt17Seconds that is 16999 then 1, so the menu appears at exactly 17000.
TEST_P(WaysOut, OpenTheMenuOnce) {
  const WayOut& w = GetParam();
  Scenario s;
  s.Run("start intro");
  s.Media();
  if (w.skip_at < 0) {
    s.Run("wait " + std::to_string(w.menu_at - 1));
    EXPECT_EQ(Scenario::StateOf(s.game().Form2), "unloaded");
    s.Run("wait 1");
  } else {
    // The menu is expected at skip_at itself, so the click opens it with no delay.
    s.Run("wait " + std::to_string(w.skip_at) + "\nclick Form1 Picture2");
  }
  EXPECT_EQ(s.NowMs(), w.menu_at);
  EXPECT_EQ(Scenario::StateOf(s.game().Form2), "visible");
  EXPECT_EQ(Scenario::StateOf(s.game().Form1), "hidden");
  EXPECT_FALSE(s.game().Form1->Timer1.Enabled());
  std::vector<std::string> media = s.Media();
  // Only the skip click closes the video; the timer path leaves it open. Either way the logo music
  // starts exactly once.
  EXPECT_EQ(Contains(media, "video Form1.MM close"), w.video_closed);
  EXPECT_EQ(Count(media, "play logo.mp3"), 1);

  // Leave the menu for the loading screen; if the intro's timer fired again
  // it would bring a new menu up.
  s.Run("click Form2 Picture3\nwait 40000");
  EXPECT_EQ(Scenario::StateOf(s.game().Form2), "unloaded");
  EXPECT_EQ(Scenario::StateOf(s.game().Form1), "hidden");
  EXPECT_EQ(Count(s.Media(), "play logo.mp3"), 0);
}

// SkipJustBeforeTheTimer clicks 1 ms before the 17000 ms timer, to check that the timer does not
// open the menu a second time.
INSTANTIATE_TEST_SUITE_P(Intro, WaysOut,
                         testing::Values(WayOut{"SkipEarly", 1000, 1000, true},
                                         WayOut{"SkipJustBeforeTheTimer", 16999, 16999, true},
                                         WayOut{"TimerAt17Seconds", -1, 17000, false}),
                         [](const testing::TestParamInfo<WayOut>& param) { return std::string(param.param.name); });

}  // namespace
