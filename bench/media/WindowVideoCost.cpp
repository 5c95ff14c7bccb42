// Prints the process's CPU share while the intro video plays in a real window
// (run it under Xvfb on a machine without a display): one form of the
// intro's size with a picture box, a video control playing Video/first.wmv
// into it, and a timer that ends the program after ten seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/CpuTime.h"
#include "media/MMControl.h"
#include "media/PlaybackMedia.h"
#include "platform/FormSlot.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace {

class VideoForm : public Form {
 public:
  VideoForm(WindowSystem& windows, media::MediaSystem& media)
      : Form(windows, FormLayout{"Form1", "Brennok", 1009, 497, 0, 0, nullptr, 0, {}}),
        Picture1(*this, "Picture1", Rect{0, 0, 1009, 497}, true),
        MM(media, "Form1.MM"),
        Timer1(*this, "Timer1", 10000, true) {
    Timer1.Tick = [this] { Windows().End(); };
  }

  void Form_Load() override {
    MM.FileName = std::string(BRENNOK_MEDIA_DIR) + "/Video/first.wmv";
    MM.Command("open");
    MM.hWndDisplay = Picture1.hWnd();
    MM.Command("play");
  }

  PictureBox Picture1;
  MMControl MM;
  Timer Timer1;
};

}  // namespace

int main() {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlBackend backend;
  if (!backend.Ready()) {
    std::printf("no display\n");
    return 1;
  }
  WindowSystem windows(backend);
  media::PlaybackMedia media(backend.Clock());
  FormSlot<VideoForm> form(windows, "Form1", [&] { return std::make_unique<VideoForm>(windows, media); });
  const double cpu_start = ProcessCpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  form.Show();
  backend.Run(windows);
  const double cpu = ProcessCpuSeconds() - cpu_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("first.wmv in a 1009 x 497 window for %.1f s: CPU share %.1f%% of one core\n", wall,
              100.0 * cpu / wall);
  form.Unload();
  return 0;
}
