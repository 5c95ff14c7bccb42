// Mouse dispatch: the topmost visible control under the pointer gets the
// event, else the form's surface; capture from button-down until every button
// is up; Click after MouseUp when down and up hit the same target; events for
// hidden forms and hidden controls go nowhere.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/HeadlessBackend.h"
#include "tests/platform/TestForms.h"

namespace {

// Controls from the top of the stacking order down: Picture1 overlaps the
// left part of Label1; Image1 is a hidden click area.
class MouseForm : public Form {
 public:
  MouseForm(WindowSystem& windows, std::vector<std::string>& events)
      : Form(windows, FormLayout{"Mouse", "Mouse", 320, 200, {}, {}, nullptr, 0, {}}), events_(events) {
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

}  // namespace
