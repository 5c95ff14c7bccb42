// Pause: the game clock stands, every window shows the veil, input waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/FormPainter.h"
#include "platform/GameClock.h"
#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

TEST(GameClockTest, AVirtualClockStandsWhilePaused) {
  GameClock clock(GameClock::Source::kVirtual);
  clock.MoveTo(5000);
  clock.Pause();
  clock.MoveTo(90000);
  EXPECT_EQ(clock.NowMicros(), 5000);
  clock.Resume();
  EXPECT_EQ(clock.NowMicros(), 5000);
  clock.MoveTo(90000);
  clock.MoveTo(80000);  // never backwards
  EXPECT_EQ(clock.NowMicros(), 90000);
}

// The real clock: a pause of 50 ms of the machine's time costs the game none.
TEST(GameClockTest, TheMonotonicClockGoesOnFromWhereItStood) {
  GameClock clock(GameClock::Source::kMonotonic);
  clock.Pause();
  const std::int64_t stood = clock.NowMicros();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(clock.NowMicros(), stood);
  clock.Resume();
  const std::int64_t after = clock.NowMicros();
  EXPECT_GE(after, stood);
  EXPECT_LT(after - stood, 40000);
}

TEST(GameClockTest, AWaiterWakesWhenItsInstantComesOrWhenToldToStop) {
  GameClock clock(GameClock::Source::kVirtual);
  std::atomic<int> reached{-1};
  std::thread waiter([&] { reached = clock.WaitUntil(40000, nullptr) ? 1 : 0; });
  clock.Pause();
  clock.Resume();
  clock.MoveTo(40000);
  waiter.join();
  EXPECT_EQ(reached, 1);

  std::atomic<bool> stop{false};
  std::thread stopped([&] { reached = clock.WaitUntil(1000000, [&] { return stop.load(); }) ? 1 : 0; });
  stop = true;
  clock.WakeWaiters();
  stopped.join();
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(clock.NowMicros(), 40000);
}

TEST(GameClockTest, AWaiterOnAPauseWakesWhenTheClockGoesOnOrWhenToldToStop) {
  GameClock clock(GameClock::Source::kMonotonic);
  EXPECT_TRUE(clock.WaitWhilePaused(nullptr)) << "a running clock does not hold its waiter";
  clock.Pause();
  std::atomic<int> ran{-1};
  std::thread waiter([&] { ran = clock.WaitWhilePaused(nullptr) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ran, -1);
  clock.Resume();
  waiter.join();
  EXPECT_EQ(ran, 1);

  clock.Pause();
  std::atomic<bool> stop{false};
  std::thread stopped([&] { ran = clock.WaitWhilePaused([&] { return stop.load(); }) ? 1 : 0; });
  stop = true;
  clock.WakeWaiters();
  stopped.join();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(clock.Paused());
}

// A copy is the same clock, and keeps it after the original is gone (as a
// media thread does after the backend).
TEST(GameClockTest, ACopyIsTheSameClockAndOutlivesTheOriginal) {
  auto original = std::make_unique<GameClock>(GameClock::Source::kVirtual);
  const GameClock copy = *original;
  original->MoveTo(5000);
  original->Pause();
  EXPECT_TRUE(copy.Paused());
  EXPECT_EQ(copy.NowMicros(), 5000);
  original->Resume();
  original->MoveTo(7000);
  original.reset();
  EXPECT_FALSE(copy.Paused());
  EXPECT_EQ(copy.NowMicros(), 7000);
  EXPECT_TRUE(copy.WaitUntil(7000, nullptr));
}

// A form with a canvas, a timer and a control that notes the mouse.
class PausedForm : public ClockForm {
 public:
  PausedForm(WindowSystem& windows, EventLog& log) : ClockForm(windows, "Paused", log) {
    CreateCanvas();
    Picture1.MouseDown = [this](const MouseEvent&) { Record("Picture1_MouseDown"); };
    Picture1.MouseUp = [this](const MouseEvent&) { Record("Picture1_MouseUp"); };
    Picture1.Click = [this] { Record("Picture1_Click"); };
  }
  void Form_MouseMove(const MouseEvent&) override { Record("Form_MouseMove"); }

  PictureBox Picture1{*this, "Picture1", {10, 10, 100, 50}, true, nullptr, 0x00FF00};
};

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pause key, as the game gives it.
    windows.SetKeyCommand('P', [this] { windows.SetPaused(!windows.Paused()); }, WindowSystem::WhilePaused::kAnswered);
    slot.Show();
    slot->Timer2.SetEnabled(false);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const LogEntry& entry : log) names.push_back(entry.what);
    return names;
  }
  void Mouse(MouseAction action, int button, double x, double y) {
    windows.DispatchMouse(*slot.Get(), action, button, x, y);
  }

  HeadlessBackend backend;
  WindowSystem windows{backend};
  EventLog log;
  FormSlot<PausedForm> slot{windows, "Paused", [this] { return std::make_unique<PausedForm>(windows, log); }};
};

// Ten seconds of pause in the middle: the timer fires at the same game
// instants as without it, and none fires while the game stands.
TEST_F(PauseTest, TimersStandWhilePausedAndGoOnWithTheirPhase) {
  backend.AdvanceTo(windows, 100000);
  windows.DispatchKeyPress('P');
  EXPECT_TRUE(windows.Paused());
  backend.AdvanceBy(windows, 10000000);
  EXPECT_EQ(backend.NowMicros(), 100000);
  EXPECT_EQ(TimesOf(log, "Paused.Timer1"), (std::vector<std::int64_t>{90000}));
  windows.DispatchKeyPress('P');
  EXPECT_FALSE(windows.Paused());
  backend.AdvanceTo(windows, 300000);
  EXPECT_EQ(TimesOf(log, "Paused.Timer1"), (std::vector<std::int64_t>{90000, 180000, 270000}));
}

TEST_F(PauseTest, NoMouseReachesTheFormsWhilePausedButAHeldButtonIsLetGoAfter) {
  Mouse(MouseAction::Down, 1, 20, 20);
  windows.SetPaused(true);
  Mouse(MouseAction::Move, 0, 200, 150);
  Mouse(MouseAction::Down, 2, 200, 150);
  Mouse(MouseAction::Up, 2, 200, 150);
  Mouse(MouseAction::Up, 1, 30, 30);  // let go over the box it went down on
  EXPECT_EQ(Names(), (std::vector<std::string>{"Paused.Form_Load", "Paused.Picture1_MouseDown"}));
  windows.SetPaused(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Paused.Form_Load", "Paused.Picture1_MouseDown",
                                               "Paused.Picture1_MouseUp", "Paused.Picture1_Click"}));
  log.clear();
  Mouse(MouseAction::Move, 0, 200, 150);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Paused.Form_MouseMove"}));
}

TEST_F(PauseTest, ProgramKeysAreNeverGameKeysAndWaitWhilePaused) {
  int mutes = 0;
  windows.SetKeyCommand('M', [&] { ++mutes; });
  for (const int key : {'M', 'P', 'A'}) backend.SetKey(key, true);
  EXPECT_EQ(windows.GetAsyncKeyState('M'), 0);
  EXPECT_EQ(windows.GetAsyncKeyState('P'), 0);
  EXPECT_NE(windows.GetAsyncKeyState('A'), 0);
  windows.DispatchKeyPress('M');
  windows.DispatchKeyPress('A');  // a game key: read by the forms' timers, not a command
  EXPECT_EQ(mutes, 1);
  windows.DispatchKeyPress('P');
  windows.DispatchKeyPress('M');
  EXPECT_EQ(mutes, 1);
  windows.DispatchKeyPress('P');
  windows.DispatchKeyPress('M');
  EXPECT_EQ(mutes, 2);
}

TEST_F(PauseTest, ClosingAFrameStillWorksWhilePaused) {
  windows.SetPaused(true);
  windows.DispatchFrameClose(*slot.Get());
  EXPECT_TRUE(windows.Ended());
}

// The veil darkens what the player sees and writes the word in the middle;
// the canvas itself is never touched, and going on shows the same picture as before.
TEST_F(PauseTest, EveryWindowShowsTheVeilOverItsPictureNotOnItsCanvas) {
  slot->GetCanvas()->MaskedBlit(Picture{20, 20, std::vector<std::uint32_t>(400, 0)},
                                Picture{20, 20, std::vector<std::uint32_t>(400, 0xFFFFFF)}, 150, 150);
  FormPainter painter;
  Picture before, paused, after;
  painter.Paint(*slot.Get(), before);
  const Picture canvas = slot->GetCanvas()->pixels();
  const std::uint64_t version = slot->PaintVersion();

  windows.DispatchKeyPress('P');
  EXPECT_NE(slot->PaintVersion(), version) << "the window must be painted again";
  painter.Paint(*slot.Get(), paused);
  EXPECT_EQ(slot->GetCanvas()->pixels().pixels, canvas.pixels);
  // Away from the word, every pixel is the same one, darker.
  for (const auto& [x, y] : {std::pair{15, 15}, std::pair{155, 155}, std::pair{300, 190}}) {
    const std::uint32_t was = before.At(x, y), now = paused.At(x, y);
    for (const int shift : {0, 8, 16}) {
      const unsigned a = (was >> shift) & 0xFF, b = (now >> shift) & 0xFF;
      EXPECT_LE(b, a * 2 / 5 + 1) << x << ", " << y;
      EXPECT_GE(b, a / 3) << x << ", " << y;
    }
  }
  // The word: light pixels around the middle of the client area.
  int light = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 110; x < 210; ++x) light += (paused.At(x, y) & 0xFF) > 200;
  EXPECT_GT(light, 50);

  windows.DispatchKeyPress('P');
  painter.Paint(*slot.Get(), after);
  EXPECT_EQ(after.pixels, before.pixels);
}

// A notice (a watched replay that drifted) stops the game for good under the
// veil, with its own words in place of the pause's: P goes on no more, a
// frame can still be closed.
TEST_F(PauseTest, ANoticeStandsUnderTheVeilUntilAWindowIsClosed) {
  FormPainter painter;
  Picture paused, noticed;
  windows.SetPaused(true);
  painter.Paint(*slot.Get(), paused);
  windows.SetPaused(false);
  const std::uint64_t version = slot->PaintVersion();

  windows.ShowNotice("line 7: drift: PlayerX is 420, the recording says 423");
  EXPECT_TRUE(windows.Paused());
  EXPECT_NE(slot->PaintVersion(), version) << "the window must be painted again";
  painter.Paint(*slot.Get(), noticed);
  EXPECT_NE(noticed.pixels, paused.pixels) << "the notice's words in place of the pause's";
  int light = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 0; x < noticed.width; ++x) light += (noticed.At(x, y) & 0xFF) > 200;
  EXPECT_GT(light, 50);

  windows.DispatchKeyPress('P');
  windows.SetPaused(false);
  EXPECT_TRUE(windows.Paused());
  backend.AdvanceBy(windows, 1000000);
  EXPECT_EQ(TimesOf(log, "Paused.Timer1"), (std::vector<std::int64_t>{}));
  windows.DispatchFrameClose(*slot.Get());
  EXPECT_TRUE(windows.Ended());
}

}  // namespace
