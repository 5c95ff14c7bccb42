// Mouse dispatch: the topmost visible control under the pointer gets the
// event, else the form's surface; capture from button-down until every button
// is up; Click after MouseUp when down and up hit the same target; events for
// hidden forms and hidden controls go nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "platform/DispatchJournal.h"
#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

// Controls from the top of the stacking order down: Picture1 overlaps the
// left part of Label1; Image1 is a hidden click area.
class MouseForm : public Form {
 public:
  // `left` and `top`: the desktop place of the client area, if the form has one.
  MouseForm(WindowSystem& windows, std::vector<std::string>& events, std::string name = "Mouse",
            std::optional<int> left = {}, std::optional<int> top = {})
      : Form(windows, FormLayout{name, name, 320, 200, left, top, nullptr, 0, {}}), events_(events) {
    for (Control* control : Controls()) Listen(*control);
  }

  void Form_MouseMove(const MouseEvent& e) override { Note("Form", "MouseMove", e); }
  void Form_MouseDown(const MouseEvent& e) override { Note("Form", "MouseDown", e); }
  void Form_MouseUp(const MouseEvent& e) override { Note("Form", "MouseUp", e); }
  void Form_Click() override { events_.push_back("Form.Click"); }

  PictureBox Picture1{*this, "Picture1", {10, 10, 100, 50}, true};
  Label Label1{*this, "Label1", {50, 30, 100, 50}, true, "Выход", {}};
  Image Image1{*this, "Image1", {200, 100, 50, 50}, false};

 private:
  void Listen(Control& control) {
    const std::string name = control.Name();
    control.MouseMove = [this, name](const MouseEvent& e) { Note(name, "MouseMove", e); };
    control.MouseDown = [this, name](const MouseEvent& e) { Note(name, "MouseDown", e); };
    control.MouseUp = [this, name](const MouseEvent& e) { Note(name, "MouseUp", e); };
    control.Click = [this, name] { events_.push_back(name + ".Click"); };
  }
  void Note(const std::string& who, const std::string& what, const MouseEvent& e) {
    std::ostringstream text;
    text << who << "." << what << "(" << e.button << "," << e.x << "," << e.y << ")";
    events_.push_back(text.str());
  }
  std::vector<std::string>& events_;
};

class MouseDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { mouse.Show(); }
  void Move(double x, double y) { windows.DispatchMouse(*mouse.Get(), MouseAction::Move, 0, x, y); }
  void Down(int button, double x, double y) { windows.DispatchMouse(*mouse.Get(), MouseAction::Down, button, x, y); }
  void Up(int button, double x, double y) { windows.DispatchMouse(*mouse.Get(), MouseAction::Up, button, x, y); }

  HeadlessBackend backend;
  WindowSystem windows{backend};
  std::vector<std::string> events;
  FormSlot<MouseForm> mouse{windows, "Mouse", [this] { return std::make_unique<MouseForm>(windows, events); }};
};

TEST_F(MouseDispatchTest, TheTopmostVisibleControlGetsTheEventElseTheSurface) {
  const std::pair<std::pair<double, double>, std::string> cases[] = {
      {{20, 20}, "Picture1.MouseMove(0,10,10)"},
      {{60, 40}, "Picture1.MouseMove(0,50,30)"},   // over both: the upper one
      {{120, 40}, "Label1.MouseMove(0,70,10)"},
      {{109.5, 20}, "Picture1.MouseMove(0,99.5,10)"},
      {{110, 20}, "Form.MouseMove(0,110,20)"},     // right edge is outside
      {{10, 10}, "Picture1.MouseMove(0,0,0)"},     // top-left corner is inside
      {{30, 60}, "Form.MouseMove(0,30,60)"},       // bottom edge is outside
      {{5, 5}, "Form.MouseMove(0,5,5)"},
      {{220, 120}, "Form.MouseMove(0,220,120)"},   // a hidden control lets it through
      {{-3, 250}, "Form.MouseMove(0,-3,250)"},
  };
  for (const auto& [point, expected] : cases) {
    events.clear();
    Move(point.first, point.second);
    EXPECT_EQ(events, std::vector<std::string>{expected});
  }
}

TEST_F(MouseDispatchTest, HidingAndShowingControlsChangesWhoGetsTheMouse) {
  mouse->Picture1.SetVisible(false);
  mouse->Image1.SetVisible(true);
  Move(60, 40);
  Move(220, 120);
  EXPECT_EQ(events, (std::vector<std::string>{"Label1.MouseMove(0,10,10)", "Image1.MouseMove(0,20,20)"}));
}

TEST_F(MouseDispatchTest, DownAndUpOnOneTargetClickAfterTheMouseUp) {
  Down(1, 20, 20);
  Up(1, 30, 25);
  Down(2, 5, 5);
  Up(2, 6, 6);
  const std::vector<std::string> expected = {
      "Picture1.MouseDown(1,10,10)", "Picture1.MouseUp(1,20,15)", "Picture1.Click",
      "Form.MouseDown(2,5,5)",       "Form.MouseUp(2,6,6)",       "Form.Click",
  };
  EXPECT_EQ(events, expected);
}

TEST_F(MouseDispatchTest, TheTargetOfTheButtonDownKeepsTheMouseUntilTheButtonIsUp) {
  Down(1, 20, 20);
  Move(130, 70);  // over Label1
  Move(500, -40);  // outside the window
  Up(1, 130, 70);  // released over Label1: no click anywhere
  Move(130, 70);   // the capture is over
  const std::vector<std::string> expected = {
      "Picture1.MouseDown(1,10,10)", "Picture1.MouseMove(0,120,60)", "Picture1.MouseMove(0,490,-50)",
      "Picture1.MouseUp(1,120,60)",  "Label1.MouseMove(0,80,40)",
  };
  EXPECT_EQ(events, expected);
}

TEST_F(MouseDispatchTest, TheSurfaceKeepsTheMouseOverControlsWhileAButtonIsDown) {
  // The battle screen's surface holds the trigger while the pointer crosses
  // the heads-up display.
  Down(1, 5, 5);
  Move(20, 20);
  Up(1, 20, 20);
  const std::vector<std::string> expected = {"Form.MouseDown(1,5,5)", "Form.MouseMove(0,20,20)",
                                             "Form.MouseUp(1,20,20)"};
  EXPECT_EQ(events, expected);
}

TEST_F(MouseDispatchTest, TheCaptureLastsUntilEveryButtonIsUp) {
  Down(1, 20, 20);
  Down(2, 200, 150);  // a second button, elsewhere: still Picture1's
  Up(1, 200, 150);
  Move(5, 5);
  Up(2, 5, 5);
  Move(5, 5);
  const std::vector<std::string> expected = {
      "Picture1.MouseDown(1,10,10)", "Picture1.MouseDown(2,190,140)", "Picture1.MouseUp(1,190,140)",
      "Picture1.MouseMove(0,-5,-5)", "Picture1.MouseUp(2,-5,-5)",     "Form.MouseMove(0,5,5)",
  };
  EXPECT_EQ(events, expected);
}

TEST_F(MouseDispatchTest, AButtonUpWithoutItsDownGoesToWhatIsUnderThePointer) {
  Up(1, 20, 20);
  EXPECT_EQ(events, std::vector<std::string>{"Picture1.MouseUp(1,10,10)"});
}

TEST_F(MouseDispatchTest, EventsForAHiddenFormAreDropped) {
  mouse.Hide();
  Move(20, 20);
  Down(1, 20, 20);
  Up(1, 20, 20);
  EXPECT_TRUE(events.empty());
  mouse.Show();
  Move(20, 20);
  EXPECT_EQ(events, std::vector<std::string>{"Picture1.MouseMove(0,10,10)"});
}

TEST_F(MouseDispatchTest, AControlHiddenByItsMouseDownGetsNoClick) {
  mouse->Picture1.MouseDown = [this](const MouseEvent&) { mouse->Picture1.SetVisible(false); };
  Down(1, 20, 20);
  Up(1, 20, 20);
  EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(MouseDispatchTest, NothingIsDeliveredAfterTheProgramEnded) {
  windows.End();
  Move(20, 20);
  Down(1, 20, 20);
  EXPECT_TRUE(events.empty());
}

// Two windows on the desktop: a point of the second lies (76, 19) further
// right and down on the first, as the shop lies over the battle screen.
class CaptureAcrossForms : public ::testing::Test {
 protected:
  // A backend on which the player may have moved the first window.
  class MovableBackend : public HeadlessBackend {
   public:
    std::optional<DesktopPoint> ClientPlace(const Form& form) const override {
      if (moved && form.Name() == "Back") return moved;
      return std::nullopt;
    }
    std::optional<DesktopPoint> moved;
  };

  void SetUp() override {
    back.Show();
    front.Show();
  }
  void On(FormSlot<MouseForm>& slot, MouseAction action, int button, double x, double y) {
    windows.DispatchMouse(*slot.Get(), action, button, x, y);
  }

  MovableBackend backend;
  WindowSystem windows{backend};
  std::vector<std::string> back_events, front_events;
  FormSlot<MouseForm> back{windows, "Back",
                           [this] { return std::make_unique<MouseForm>(windows, back_events, "Back", 171, 115); }};
  FormSlot<MouseForm> front{windows, "Front",
                            [this] { return std::make_unique<MouseForm>(windows, front_events, "Front", 247, 134); }};
};

TEST_F(CaptureAcrossForms, ThePointReachesTheCapturingSurfaceInItsOwnCoordinates) {
  On(back, MouseAction::Down, 1, 5, 5);
  On(front, MouseAction::Move, 0, 100, 50);
  On(front, MouseAction::Up, 1, 0, 0);
  On(front, MouseAction::Move, 0, 5, 5);  // the capture is over: the shop's own
  const std::vector<std::string> expected = {"Form.MouseDown(1,5,5)", "Form.MouseMove(0,176,69)",
                                             "Form.MouseUp(1,76,19)"};
  EXPECT_EQ(back_events, expected);
  EXPECT_EQ(front_events, std::vector<std::string>{"Form.MouseMove(0,5,5)"});
}

TEST_F(CaptureAcrossForms, ACapturingControlGetsThePointInItsOwnCoordinates) {
  On(back, MouseAction::Down, 1, 120, 40);  // Label1, beside Picture1
  On(front, MouseAction::Move, 0, 10, 10);
  On(front, MouseAction::Down, 2, 30, -20);
  const std::vector<std::string> expected = {"Label1.MouseDown(1,70,10)", "Label1.MouseMove(0,36,-1)",
                                             "Label1.MouseDown(2,56,-31)"};
  EXPECT_EQ(back_events, expected);
  EXPECT_TRUE(front_events.empty());
}

TEST_F(CaptureAcrossForms, TheBackendsPlaceOfAWindowWinsOverItsLayout) {
  backend.moved = DesktopPoint{500, 500};
  On(back, MouseAction::Down, 1, 5, 5);
  On(front, MouseAction::Move, 0, 0, 0);
  EXPECT_EQ(back_events.back(), "Form.MouseMove(0,-253,-366)");
  EXPECT_EQ(windows.ClientOrigin(*back.Get()), (DesktopPoint{500, 500}));
  EXPECT_EQ(windows.ClientOrigin(*front.Get()), (DesktopPoint{247, 134}));
}

// A release over another window is judged where the capturing form sees
// it: the click happens when that point is on the pressed control or
// surface, whichever window reported the release.
TEST_F(CaptureAcrossForms, AReleaseOverAnotherWindowClicksWhereTheCapturingFormSeesIt) {
  struct Case {
    const char* name;
    double down_x, down_y;  // on the back form
    double up_x, up_y;      // on the front form
    const char* click;      // the click on the back form, or nullptr
  };
  const Case cases[] = {
      {"surface, released over its surface", 5, 5, 100, 150, "Form.Click"},  // (176, 169)
      {"surface, released over Picture1", 5, 5, 0, 0, nullptr},             // (76, 19)
      {"Label1, released over Label1", 120, 40, 44, 30, "Label1.Click"},    // (120, 49)
      {"Label1, released beside it", 120, 40, 100, 100, nullptr},           // (176, 119)
  };
  for (const Case& c : cases) {
    back_events.clear();
    On(back, MouseAction::Down, 1, c.down_x, c.down_y);
    On(front, MouseAction::Up, 1, c.up_x, c.up_y);
    const auto clicks = std::count_if(back_events.begin(), back_events.end(),
                                      [](const std::string& e) { return e.ends_with(".Click"); });
    EXPECT_EQ(clicks, c.click ? 1 : 0) << c.name;
    if (c.click) {
      EXPECT_EQ(back_events.back(), c.click) << c.name;
    }
  }
  EXPECT_TRUE(front_events.empty());
}

// The journal is told of an event where it is delivered: the capturing form
// and the point as it sees it, so a replay needs no window's place.
TEST_F(CaptureAcrossForms, TheJournalIsToldWhereACapturedEventIsDelivered) {
  class Journal : public DispatchJournal {
   public:
    void Starting(std::int64_t) override {}
    void TimerFiring(std::int64_t) override {}
    void TimerFired(const Timer&, std::int64_t, std::int64_t) override {}
    void MouseDispatched(const Form& form, MouseAction, double x, double y, std::int64_t) override {
      std::ostringstream text;
      text << form.Name() << " " << x << " " << y;
      seen.push_back(text.str());
    }
    void FrameClosing(const Form&, std::int64_t) override {}
    void InputHandled(bool) override {}
    void KeySeen(int, bool) override {}
    void Idle(std::int64_t) override {}
    void Pausing() override {}
    void Ending() override {}
    std::vector<std::string> seen;
  } journal;
  windows.SetJournal(&journal);
  backend.moved = DesktopPoint{100.5, 50};  // the player moved the back window
  On(back, MouseAction::Down, 1, 5, 5);
  On(front, MouseAction::Move, 0, 10, 10);
  On(front, MouseAction::Up, 2, 10, 10);  // a release whose press was never seen stays on its window
  On(front, MouseAction::Up, 1, 20, 10);
  On(front, MouseAction::Move, 0, 1, 2);
  windows.SetJournal(nullptr);
  const std::vector<std::string> expected = {"Back 5 5", "Back 156.5 94", "Front 10 10", "Back 166.5 94",
                                             "Front 1 2"};
  EXPECT_EQ(journal.seen, expected);
}

TEST(WindowPlaces, AFormThatLeavesItsPlaceToTheHeadlessDesktopSitsAtItsCorner) {
  HeadlessBackend backend;
  WindowSystem windows{backend};
  std::vector<std::string> events;
  FormSlot<MouseForm> form{windows, "Mouse", [&] { return std::make_unique<MouseForm>(windows, events); }};
  form.Show();
  EXPECT_EQ(windows.ClientOrigin(*form.Get()), (DesktopPoint{0, 0}));
}

}  // namespace
