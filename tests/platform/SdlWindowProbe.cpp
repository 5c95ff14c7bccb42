// A tiny program for the window test: one real window through the SDL backend
// at a fixed desktop position, with a canvas of known colours and a picture
// box above it. Holding A paints the canvas's left half yellow; a button
// released anywhere after going down on the box paints the right half white
// (the box keeps the mouse, even outside the window); a click on
// the window's surface ends the program with status 0. Status 3 means nobody
// clicked within 90 s, 2 that no display could be opened.
#include <cstdio>

#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/SdlBackend.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

Picture Solid(int width, int height, std::uint32_t color) {
  return Picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color)};
}

class ProbeForm : public Form {
 public:
  explicit ProbeForm(WindowSystem& windows)
      : Form(windows, FormLayout{"Probe", "BrennokProbe", 320, 200, 100, 80, nullptr, 0}) {
    CreateCanvas();
    Paint(0, kRed);
    Paint(160, kBlue);
    Timer1.Tick = [this] { Timer1_Timer(); };
    Timer2.Tick = [this] { Timer2_Timer(); };
    Picture1.MouseUp = [this](const MouseEvent&) { Paint(160, kWhite); };
  }

  void Form_Click() override {
    clicked = true;
    Windows().End();
  }

  PictureBox Picture1{*this, "Picture1", {240, 150, 40, 30}, true, nullptr, kGreen};
  Timer Timer1{*this, "Timer1", 3, true};
  Timer Timer2{*this, "Timer2", 90000, true};
  bool clicked = false;

 private:
  void Paint(int left, std::uint32_t color) {
    GetCanvas()->MaskedBlit(Solid(160, 200, 0), Solid(160, 200, color), left, 0);
  }
  // The input tick: the left half turns yellow while A is down.
  void Timer1_Timer() {
    if (Windows().GetAsyncKeyState('A') != 0 && !yellow_) {
      Paint(0, kYellow);
      yellow_ = true;
    }
  }
  void Timer2_Timer() { Windows().End(); }

  bool yellow_ = false;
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
  backend.Run(windows);
  return probe.Loaded() && probe->clicked ? 0 : 3;
}
