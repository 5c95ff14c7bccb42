// Unloading a form from inside its own handlers: the handler finishes on a
// live form, the form is destroyed once the handler has returned, and nothing
// of it runs afterwards. The sanitizer build runs these under AddressSanitizer,
// which turns any use of the destroyed form into a failure.
#include <gtest/gtest.h>

#include <limits>

#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

// A clock form with a picture box that tells when it is destroyed.
class DyingForm : public ClockForm {
 public:
  DyingForm(WindowSystem& windows, std::string name, EventLog& log, int& destroyed)
      : ClockForm(windows, std::move(name), log), destroyed_(destroyed) {}
  ~DyingForm() override { ++destroyed_; }
  void Form_Click() override {
    if (OnSurfaceClick) OnSurfaceClick();
  }

  std::function<void()> OnSurfaceClick;

  PictureBox Picture1{*this, "Picture1", {10, 10, 100, 50}, true};

 private:
  int& destroyed_;
};

class UnloadInHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle.Show();
    form = battle.Get();
    form->Timer2.SetEnabled(false);
    log.clear();
  }

  HeadlessBackend backend;
  WindowSystem windows{backend};
  EventLog log;
  int destroyed = 0;
  FormSlot<DyingForm> battle{windows, "Battle",
                             [this] { return std::make_unique<DyingForm>(windows, "Battle", log, destroyed); }};
  FormSlot<ClockForm> menu{windows, "Menu", [this] { return std::make_unique<ClockForm>(windows, "Menu", log); }};
  DyingForm* form = nullptr;
};

TEST_F(UnloadInHandlerTest, FromItsOwnTimerHandler) {
  // Timer2, due at the same instant but created after Timer1, never fires
  // once Timer1 has unloaded the form.
  form->Timer1.Tick = [this] {
    battle.Unload();
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(battle.Loaded());
    // The rest of the handler still works on its form.
    form->Timer3.SetEnabled(true);
    form->Picture1.SetVisible(false);
    form->Record("Timer1 done");
  };
  form->Timer2.SetInterval(90);
  form->Timer2.SetEnabled(true);  // created after Timer1: same instant, later
  backend.AdvanceTo(windows, 90000);
  EXPECT_EQ(destroyed, 1);
  backend.AdvanceTo(windows, 1000000);
  EXPECT_EQ(log, (EventLog{{"Battle.Timer1 done", 90000}}));
  EXPECT_EQ(windows.NextDueMicros(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(UnloadInHandlerTest, FromItsOwnTimerHandlerThatShowsTheNextScreen) {
  // The loading screen shows the battle and unloads itself in one tick.
  battle.Unload();
  menu.Show();
  ClockForm* loading = menu.Get();
  loading->Timer2.SetEnabled(false);
  loading->Timer1.Tick = [this, loading] {
    battle.Show();
    menu.Unload();
    loading->Record("Timer1 done");
  };
  log.clear();
  backend.AdvanceTo(windows, 300000);
  EXPECT_FALSE(menu.Loaded());
  ASSERT_TRUE(battle.Visible());
  const EventLog expected = {{"Battle.Form_Load", 90000}, {"Menu.Timer1 done", 90000},
                             {"Battle.Timer1", 180000},   {"Battle.Timer1", 270000}};
  EventLog without_input;
  for (const LogEntry& entry : log)
    if (entry.what != "Battle.Timer2") without_input.push_back(entry);
  EXPECT_EQ(without_input, expected);
}

TEST_F(UnloadInHandlerTest, FromItsOwnMouseDownWhileTheButtonIsStillHeld) {
  menu.Show();
  menu->Timer1.SetEnabled(false);
  menu->Timer2.SetEnabled(false);
  PictureBox other_box(*menu.Get(), "Picture9", {0, 0, 320, 200}, true);
  log.clear();
  std::vector<std::string> seen;
  other_box.MouseUp = [&](const MouseEvent&) { seen.push_back("Menu.Picture9.MouseUp"); };
  form->Picture1.MouseDown = [this, &seen](const MouseEvent&) {
    battle.Unload();
    form->Picture1.SetVisible(false);
    seen.push_back("Battle.Picture1.MouseDown done");
  };
  form->Picture1.MouseUp = [&](const MouseEvent&) { seen.push_back("Battle.Picture1.MouseUp"); };
  windows.DispatchMouse(*form, MouseAction::Down, 1, 20, 20);
  EXPECT_EQ(destroyed, 1);
  // The button comes up over another window: the dead form's capture is gone.
  windows.DispatchMouse(*menu.Get(), MouseAction::Up, 1, 20, 20);
  backend.AdvanceTo(windows, 500000);
  EXPECT_EQ(seen, (std::vector<std::string>{"Battle.Picture1.MouseDown done", "Menu.Picture9.MouseUp"}));
  EXPECT_TRUE(log.empty());
}

TEST_F(UnloadInHandlerTest, FromItsOwnMouseUpBeforeTheClick) {
  std::vector<std::string> seen;
  form->Picture1.MouseUp = [this, &seen](const MouseEvent&) {
    battle.Unload();
    form->Picture1.SetWidth(5);
    seen.push_back("MouseUp done");
  };
  form->Picture1.Click = [&] { seen.push_back("Click"); };
  windows.DispatchMouse(*form, MouseAction::Down, 1, 20, 20);
  windows.DispatchMouse(*form, MouseAction::Up, 1, 20, 20);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"MouseUp done"});
}

TEST_F(UnloadInHandlerTest, FromItsOwnSurfaceClick) {
  form->OnSurfaceClick = [this] {
    battle.Unload();
    form->Timer1.SetInterval(10);
    form->Record("Form_Click done");
  };
  windows.DispatchMouse(*form, MouseAction::Down, 1, 200, 150);
  windows.DispatchMouse(*form, MouseAction::Up, 1, 200, 150);
  EXPECT_EQ(destroyed, 1);
  backend.AdvanceTo(windows, 500000);
  EXPECT_EQ(log, (EventLog{{"Battle.Form_Click done", 0}}));
}

}  // namespace
