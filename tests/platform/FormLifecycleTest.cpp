// Show, hide and unload of forms; ending the program, also through a window's
// frame; the key-state query and the program's services.
#include <gtest/gtest.h>

#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

// A screen that, like the shop, only hides when its frame is closed.
class ShopLikeForm : public ClockForm {
 public:
  using ClockForm::ClockForm;
  void FrameClosed() override { Windows().FindSlot(Name())->Hide(); }
};

// Each test gets a fresh backend, window system and log; the slots only create their forms through
// these factories when first loaded or shown, so a slot starts out not loaded.
class FormLifecycleTest : public ::testing::Test {
 protected:
  HeadlessBackend backend{"/opt/brennok"};
  WindowSystem windows{backend};
  EventLog log;
  FormSlot<ClockForm> clock{windows, "Clock",
                            [this] { return std::make_unique<ClockForm>(windows, "Clock", log); }};
  FormSlot<ShopLikeForm> shop{windows, "Shop",
                              [this] { return std::make_unique<ShopLikeForm>(windows, "Shop", log); }};
};

TEST_F(FormLifecycleTest, ShowLoadsOnceHideKeepsTheFormUnloadDestroysIt) {
  EXPECT_FALSE(clock.Loaded());
  clock.Show();
  ClockForm* first = clock.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(clock.Visible());
  clock.Show();
  // 777 marks this instance, so reading it back after Hide and Show proves that the same form
  // object survived the hide.
  first->Timer3.SetInterval(777);  // some state of the form
  clock.Hide();
  EXPECT_TRUE(clock.Loaded());
  EXPECT_FALSE(clock.Visible());
  clock.Show();
  EXPECT_EQ(clock.Get(), first);
  EXPECT_EQ(first->Timer3.Interval(), 777);
  // Three Shows and one Hide still count a single load, because `loads` belongs to the instance
  // and Show only loads a slot that is empty.
  EXPECT_EQ(first->loads, 1);

  clock.Unload();
  EXPECT_FALSE(clock.Loaded());
  EXPECT_FALSE(clock.Visible());
  // After Unload, Show builds a new form: its own load count is 1 again, Timer3 is back at 50
  // rather than 777, and the shared log holds two Form_Load entries, one for each instance.
  clock.Show();
  ASSERT_TRUE(clock.Loaded());
  EXPECT_EQ(clock->loads, 1);
  EXPECT_EQ(clock->Timer3.Interval(), 50);
  EXPECT_EQ(TimesOf(log, "Clock.Form_Load").size(), 2u);
}

TEST_F(FormLifecycleTest, LoadWithoutShowKeepsTheFormHiddenAndRunsFormLoadOnce) {
  clock.Load();
  clock.Load();
  ASSERT_TRUE(clock.Loaded());
  EXPECT_FALSE(clock.Visible());
  clock.Show();
  EXPECT_TRUE(clock.Visible());
  EXPECT_EQ(clock->loads, 1);
}

// An empty log shows that neither call created a form just to hide or unload it.
TEST_F(FormLifecycleTest, HidingOrUnloadingAFormThatIsNotThereDoesNothing) {
  clock.Hide();
  clock.Unload();
  EXPECT_FALSE(clock.Loaded());
  EXPECT_TRUE(log.empty());
}

TEST_F(FormLifecycleTest, EndStopsEverythingAndNothingLoadsAfterwards) {
  clock.Show();
  windows.End();
  EXPECT_TRUE(windows.Ended());
  EXPECT_TRUE(backend.QuitRequested());
  log.clear();
  // A timer enabled after End, plus a second of advancing, still logs nothing, so End stops timers
  // as well as later loads.
  clock->Timer3.SetEnabled(true);
  backend.AdvanceBy(windows, 1000000);
  shop.Show();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(shop.Loaded());
}

TEST_F(FormLifecycleTest, ClosingAScreensFrameEndsTheProgram) {
  clock.Show();
  shop.Show();
  // The clock form does not override FrameClosed here, and closing its frame ends the program even
  // while the shop is also shown.
  windows.DispatchFrameClose(*clock.Get());
  EXPECT_TRUE(windows.Ended());
  EXPECT_TRUE(backend.QuitRequested());
  log.clear();
  backend.AdvanceBy(windows, 1000000);
  EXPECT_TRUE(log.empty());
}

TEST_F(FormLifecycleTest, ClosingTheFrameOfAScreenThatSaysSoOnlyHidesIt) {
  clock.Show();
  shop.Show();
  windows.DispatchFrameClose(*shop.Get());
  EXPECT_FALSE(windows.Ended());
  EXPECT_TRUE(shop.Loaded());
  EXPECT_FALSE(shop.Visible());
  EXPECT_TRUE(clock.Visible());
}

TEST_F(FormLifecycleTest, KeyStatesAreWhatTheBackendReports) {
  backend.SetKey('A', true);
  backend.SetKey('Q', true);
  // Q was pressed and then released, so it reads 0 just like D, which was never pressed.
  backend.SetKey('Q', false);
  EXPECT_NE(windows.GetAsyncKeyState('A'), 0);
  EXPECT_LT(windows.GetAsyncKeyState('A'), 0);  // the "down" bit is the top bit
  EXPECT_EQ(windows.GetAsyncKeyState('D'), 0);
  EXPECT_EQ(windows.GetAsyncKeyState('Q'), 0);
}

TEST_F(FormLifecycleTest, ProgramFolderAndOtherCopyComeFromTheBackend) {
  EXPECT_EQ(windows.AppPath(), "/opt/brennok");
  EXPECT_FALSE(windows.PrevInstance());
  // PrevInstance follows the backend's flag at the time of each call, so a change made later is
  // seen.
  backend.SetOtherCopyRunning(true);
  EXPECT_TRUE(windows.PrevInstance());
}

}  // namespace
