// A tiny program for the window test: one real window through the SDL backend
// at a fixed desktop position, with a canvas of known colours and a picture
// box above it. Like the battle's frame tick, a timer clears the canvas and
// draws it anew every 50 ms: a black marker walks along the top from x = 20
// to x = 150, 10 pixels a frame, where it stays; the places it left must show
// the background again. Holding A paints the canvas's left half yellow; a button
// released anywhere after going down on the box paints the right half white
// (the box keeps the mouse, even outside the window); a right click on the
// surface hides the window until a file named by BRENNOK_PROBE_SHOW exists,
// then shows it again; a click on the window's surface ends the program with
// status 0. Status 3 means nobody clicked within 90 s, 2 that no display
// could be opened.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "tests/platform/SolidPicture.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00,
                        kWhite = 0xFFFFFF;

// Red on the left half, blue on the right.
const Picture& Background() {
  static const Picture picture = [] {
    Picture halves = Solid(320, 200, kRed);
    for (int y = 0; y < 200; ++y) std::fill_n(halves.pixels.begin() + y * 320 + 160, 160, kBlue);
    return halves;
  }();
  return picture;
}

class ProbeForm : public Form {
 public:
  explicit ProbeForm(WindowSystem& windows)
      : Form(windows, FormLayout{"Probe", "BrennokProbe", 320, 200, 100, 80, &Background(), 0, {}}) {
    CreateCanvas();
    Timer1.Tick = [this] { Timer1_Timer(); };
    Timer2.Tick = [this] { Timer2_Timer(); };
    Timer3.Tick = [this] { Timer3_Timer(); };
    Timer4.Tick = [this] { Timer4_Timer(); };
    Picture1.MouseUp = [this](const MouseEvent&) { right_white_ = true; };
  }

  void Form_MouseDown(const MouseEvent& event) override { last_button_ = event.button; }
  void Form_Click() override {
    if (last_button_ == 2) {
      set_shown(false);
      Timer4.SetEnabled(true);
      return;
    }
    clicked = true;
    Windows().End();
  }

  PictureBox Picture1{*this, "Picture1", {240, 150, 40, 30}, true, nullptr, kGreen};
  Timer Timer1{*this, "Timer1", 3, true};
  Timer Timer2{*this, "Timer2", 90000, true};
  Timer Timer3{*this, "Timer3", 50, true};
  Timer Timer4{*this, "Timer4", 100, false};
  std::function<void(bool)> set_shown;  // the form's slot shows or hides it
  bool clicked = false;

 private:
  void Paint(int left, int top, int width, int height, std::uint32_t color) {
    GetCanvas()->MaskedBlit(Solid(width, height, 0), Solid(width, height, color), left, top);
  }
  // The input tick: the left half turns yellow once A is down.
  void Timer1_Timer() {
    if (Windows().GetAsyncKeyState('A') != 0) left_yellow_ = true;
  }
  void Timer2_Timer() { Windows().End(); }
  // The frame tick.
  void Timer3_Timer() {
    GetCanvas()->Clear();
    if (left_yellow_) Paint(0, 0, 160, 200, kYellow);
    if (right_white_) Paint(160, 0, 160, 200, kWhite);
    Paint(marker_x_, 20, 10, 10, kBlack);
    marker_x_ = std::min(marker_x_ + 10, 150);
  }

  // Hidden: shows the window again once the test says so.
  void Timer4_Timer() {
    const char* show = std::getenv("BRENNOK_PROBE_SHOW");
    if (!show || !std::filesystem::exists(show)) return;
    Timer4.SetEnabled(false);
    set_shown(true);
  }

  int last_button_ = 0;
  bool left_yellow_ = false;
  bool right_white_ = false;
  int marker_x_ = 20;
};

}  // namespace

int main() {
  SdlBackend backend;
  if (!backend.Ready()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  WindowSystem windows(backend);
  FormSlot<ProbeForm> probe(windows, "Probe", [&] { return std::make_unique<ProbeForm>(windows); });
  probe.Show();
  probe->set_shown = [&probe](bool shown) { shown ? probe.Show() : probe.Hide(); };
  backend.Run(windows);
  return probe.Loaded() && probe->clicked ? 0 : 3;
}
