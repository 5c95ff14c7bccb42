// The battle clock: hint banners, voice lines, holds and wave starts, the
// rescue countdown and the win; and the announcement videos.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "assets/Pictures.h"

namespace {

using Waves = BattleTest;

// Runs the clock to its next tick (every second from start-up).
void NextClockTick(Battle& b) {
  const double next = (static_cast<int>(b.NowMs() / 1000) + 1) * 1000.0;
  b.AdvanceToMs(next);
}

const Picture* Banner(int n) { return &assets::Get("Form11", "Picture" + std::to_string(n)); }

struct BannerCase {
  double clock;
  int banner;  // 0: no picture yet
  bool shown;
};

TEST_F(Waves, HintBannersFollowTheClock) {
  StopFrameTick();  // the enemies stay out of view: no hold stops the clock
  // The box as it stands from each clock value on, until the next row.
  const std::vector<BannerCase> schedule{
      {-4, 0, false}, {-3, 1, true}, {0, 2, true}, {4, 3, true}, {7, 4, true}, {10, 5, true},
      {13, 5, false}, {40, 6, true}, {44, 6, false}, {50, 8, true}, {54, 8, false},
  };
  for (double clock = -4; clock <= 60; ++clock) {
    ASSERT_EQ(state.BattleClock, clock);
    BannerCase expected = schedule.front();
    for (const BannerCase& row : schedule)
      if (row.clock <= clock) expected = row;
    EXPECT_EQ(form().Picture3.GetPicture(), expected.banner ? Banner(expected.banner) : nullptr) << "clock " << clock;
    EXPECT_EQ(form().Picture3.Visible(), expected.shown) << "clock " << clock;
    NextClockTick(*this);
  }
}

TEST_F(Waves, TheFirstClockTickComesAfterOneSecond) {
  AdvanceToMs(999.999);
  EXPECT_EQ(state.BattleClock, -4);
  EXPECT_FALSE(form().Picture3.Visible());
  AdvanceToMs(1000);
  EXPECT_EQ(state.BattleClock, -3);
  EXPECT_TRUE(form().Picture3.Visible());
  AdvanceToMs(4999.999);
  EXPECT_EQ(state.WaveBanner, 0);
  AdvanceToMs(5000);  // the fifth tick announces the first wave
  EXPECT_EQ(state.BattleClock, 1);
  EXPECT_EQ(state.WaveBanner, 1);
  EXPECT_TRUE(form().Picture2.Visible());
}

struct HoldCase {
  double hold;
  double wave;  // before the wave starts
  void (*keep_in_view)(GameState&);
  void (*clear_view)(GameState&);
  double wave_after;
  int banner;
  GameState after;  // only the positions and the Bruiser's speed are compared
};

GameState Placed(double thug, double bruiser, double crawler, double brute, double bruiser_speed) {
  GameState s;
  s.ThugX = thug, s.BruiserX = bruiser, s.CrawlerX = crawler, s.BruteX = brute, s.BruiserSpeed = bruiser_speed;
  return s;
}

TEST(WaveHolds, TheClockWaitsAtEachHoldUntilTheWavesEnemiesAreOutOfView) {
  const std::vector<HoldCase> cases{
      {40, 1, [](GameState& s) { s.ThugX = 1000; }, [](GameState& s) { s.ThugX = 1000.5; }, 1, 2,
       Placed(2500, -1500, -900, 1500, 11)},
      {70, 1, [](GameState& s) { s.BruiserX = -100; }, [](GameState& s) { s.BruiserX = -100.5; }, 3, 3,
       Placed(2500, -1400, -1350, 1500, 7)},
      {120, 3, [](GameState& s) { s.CrawlerX = -100; }, [](GameState& s) { s.CrawlerX = -101; }, 4, 4,
       Placed(2500, -1500, -1500, 1600, 7)},
      {170, 4, [](GameState& s) { s.BruteX = 1100; }, [](GameState& s) { s.BruteX = 1101; }, 5, 5,
       Placed(2500, -1700, -1700, 1900, 7)},
  };
  for (const HoldCase& c : cases) {
    Battle b;
    b.StopFrameTick();
    b.state.BattleClock = c.hold - 1;
    b.state.Wave = c.wave;
    c.keep_in_view(b.state);
    NextClockTick(b);
    for (int tick = 0; tick < 3; ++tick) {
      EXPECT_EQ(b.state.BattleClock, c.hold) << "hold " << c.hold;
      EXPECT_EQ(b.state.ClockStep, 0) << "hold " << c.hold;
      NextClockTick(b);
    }
    EXPECT_EQ(b.state.Wave, c.wave);
    EXPECT_EQ(b.state.WaveBanner, 0);

    c.clear_view(b.state);
    NextClockTick(b);  // the wave starts in this tick; the clock counts on in the next
    EXPECT_EQ(b.state.BattleClock, c.hold) << "hold " << c.hold;
    EXPECT_EQ(b.state.ClockStep, 1);
    EXPECT_EQ(b.state.Wave, c.wave_after);
    EXPECT_EQ(b.state.WaveBanner, c.banner);
    EXPECT_TRUE(b.form().Picture2.Visible());
    EXPECT_TRUE(b.form().Timer8.Enabled());
    EXPECT_EQ(b.state.ThugX, c.after.ThugX) << "hold " << c.hold;
    EXPECT_EQ(b.state.BruiserX, c.after.BruiserX) << "hold " << c.hold;
    EXPECT_EQ(b.state.CrawlerX, c.after.CrawlerX) << "hold " << c.hold;
    EXPECT_EQ(b.state.BruteX, c.after.BruteX) << "hold " << c.hold;
    EXPECT_EQ(b.state.BruiserSpeed, c.after.BruiserSpeed) << "hold " << c.hold;
    NextClockTick(b);
    EXPECT_EQ(b.state.BattleClock, c.hold + 1) << "hold " << c.hold;
  }
}

TEST_F(Waves, AConditionMetAsTheClockReachesTheHoldDoesNotStopIt) {
  StopFrameTick();
  state.BattleClock = 39;  // the Thug at 1900 and the Bruiser at -1100 are out of view
  NextClockTick(*this);
  EXPECT_EQ(state.BattleClock, 40);
  EXPECT_EQ(state.ClockStep, 1);
  EXPECT_EQ(state.WaveBanner, 2);
  NextClockTick(*this);
  EXPECT_EQ(state.BattleClock, 41);
}

TEST_F(Waves, VoiceLinesAndBannersWaitWithTheHeldClock) {
  StopFrameTick();
  state.BattleClock = 43;
  state.ClockStep = 0;  // held, as at a hold
  form().Picture3.SetVisible(true);
  for (int tick = 0; tick < 3; ++tick) NextClockTick(*this);
  EXPECT_EQ(state.BattleClock, 43);
  EXPECT_TRUE(form().Picture3.Visible());
  EXPECT_TRUE(Media().empty());
  state.ClockStep = 1;
  NextClockTick(*this);
  EXPECT_FALSE(form().Picture3.Visible());  // clock 44 hides the banner
  EXPECT_TRUE(Media().empty());
  NextClockTick(*this);
  EXPECT_EQ(Media(), std::vector<std::string>{"play omg.wav"});
}

// The whole script with the enemies kept out of view: every hold lets the
// clock through, and the rescue countdown wins the battle at clock 320.
TEST_F(Waves, TheScriptRunsThroughTheWavesAndTheCountdownToTheWin) {
  StopFrameTick();
  std::set<double> waves_seen;
  std::vector<std::pair<double, std::string>> sounds;
  std::map<double, std::string> countdown;  // the countdown box's caption by clock, while it is shown
  while (!game.Form10.Visible()) {
    ASSERT_LT(NowMs(), 400000) << "the clock never stopped";
    NextClockTick(*this);
    waves_seen.insert(state.Wave);
    for (const std::string& call : Media())
      if (call.starts_with("play ")) sounds.emplace_back(state.BattleClock, call);
    if (game.Form10.Visible()) break;  // the end screen closes the battle screen
    if (form().Label3.Visible()) {
      EXPECT_TRUE(form().Image1.Visible());
      countdown[state.BattleClock] = form().Label3.Caption();
    }
    if (state.BattleClock == 211) {
      EXPECT_FALSE(form().Picture3.Visible());
    }
    if (state.BattleClock == 212) {
      EXPECT_EQ(form().Picture3.GetPicture(), Banner(7));
      EXPECT_TRUE(form().Picture3.Visible());
    }
    if (state.BattleClock == 214) {
      EXPECT_TRUE(form().Picture3.Visible());
    }
    if (state.BattleClock == 215) {
      EXPECT_FALSE(form().Picture3.Visible());
    }
  }
  EXPECT_EQ(waves_seen, (std::set<double>{1, 3, 4, 5}));  // never 2
  ASSERT_FALSE(countdown.empty());
  EXPECT_EQ(countdown.begin()->first, 171);
  EXPECT_EQ(countdown.begin()->second, "150");
  EXPECT_EQ(countdown.rbegin()->first, 319);
  EXPECT_EQ(countdown.rbegin()->second, "2");
  // The tick that sets the countdown to 1 wins.
  EXPECT_EQ(state.BattleClock, 320);
  EXPECT_EQ(state.EndingKind, 2);
  EXPECT_EQ(NowMs(), 324000);
  if (game.Form5.Loaded()) {
    EXPECT_EQ(form().Label3.Caption(), "1");
    EXPECT_FALSE(form().Timer7.Enabled());
  }
  const std::vector<std::pair<double, std::string>> expected_sounds{
      {45, "play omg.wav"}, {55, "play ohman.wav"}, {125, "play fu.wav"}, {182, "play oi.wav"},
      {208, "play verti.mp3"}};
  EXPECT_EQ(sounds, expected_sounds);  // and the music is not closed at the win
}

TEST_F(Waves, AnnouncementVideosStartHalfASecondThenOneTimerTickAfterTheirBox) {
  StopFrameTick();
  AdvanceToMs(5000);  // clock 1: the first announcement
  ASSERT_TRUE(form().Picture2.Visible());
  EXPECT_TRUE(Media().empty());
  AdvanceToMs(5499.999);
  EXPECT_TRUE(Media().empty());
  AdvanceToMs(5500);
  EXPECT_EQ(Media(), (std::vector<std::string>{"video Form5.MM open /Video/Waves/Wave1.wmv", "video Form5.MM play"}));
  EXPECT_EQ(form().MM.hWndDisplay, form().Picture2.hWnd());
  EXPECT_EQ(form().Timer8.Interval(), 4000);
  EXPECT_EQ(state.WaveBanner, 0);
  AdvanceToMs(9499.999);
  EXPECT_TRUE(form().Picture2.Visible());
  AdvanceToMs(9500);
  EXPECT_FALSE(form().Picture2.Visible());
  EXPECT_FALSE(form().Timer8.Enabled());
  EXPECT_EQ(form().Timer8.Interval(), 1);

  // The second announcement, at clock 40 (44 s): its video starts one timer
  // tick (1 ms asked, 15.625 ms delivered) after the box appears.
  AdvanceToMs(44000);
  ASSERT_EQ(state.BattleClock, 40);
  ASSERT_TRUE(form().Picture2.Visible());
  Media();
  AdvanceToMs(44015.624);
  EXPECT_TRUE(Media().empty());
  AdvanceToMs(44015.625);
  EXPECT_EQ(Media(), (std::vector<std::string>{"video Form5.MM open /Video/Waves/Wave2.wmv", "video Form5.MM play"}));
}

}  // namespace
