// Prints what playing costs: the process's peak memory while both music
// files play, its CPU share while the intro video plays into a headless
// surface, and while the shot sounds as often as a held button fires. Runs
// on SDL's dummy audio driver, which drains the mix in real time like a
// sound card.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/CpuTime.h"
#include "media/MMControl.h"
#include "media/PlaybackMedia.h"
#include "platform/GameClock.h"
#include "platform/VideoSurface.h"

namespace {

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 15;
  const std::string folder = BRENNOK_MEDIA_DIR;
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  const GameClock clock(GameClock::Source::kMonotonic);
  media::PlaybackMedia media(clock);
  std::printf("sound device: %s\n", media.HasSoundDevice() ? "yes" : "no");
  const long before = PeakKilobytes();

  media.mciExecute("play " + folder + "/music.mp3");
  media.mciExecute("play " + folder + "/logo.mp3");
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::printf("music.mp3 and logo.mp3 for %d s: open sounds %zu, peak memory %ld kB (%ld kB before playing)\n",
              seconds, media.OpenSounds(), PeakKilobytes(), before);
  media.mciExecute("close " + folder + "/music.mp3");
  media.mciExecute("close " + folder + "/logo.mp3");

  auto box = std::make_shared<VideoSurface>();
  MMControl mm(media, "Form1.MM");
  mm.FileName = folder + "/Video/first.wmv";
  mm.Command("open");
  mm.hWndDisplay = box;
  const double cpu_start = ProcessCpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  mm.Command("play");
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double cpu = ProcessCpuSeconds() - cpu_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("first.wmv into a headless box for %.1f s: %llu pictures shown, CPU share %.1f%% of one core\n", wall,
              static_cast<unsigned long long>(box->Version()), 100.0 * cpu / wall);
  mm.Command("close");

  // The pistol fires every 550 ms while the button is held.
  const std::string shot = folder + "/music/gun.wav";
  const double shots_cpu_start = ProcessCpuSeconds();
  const auto shots_start = std::chrono::steady_clock::now();
  int shots = 0;
  for (; shots < 20; ++shots) {
    media.sndPlaySoundA(shot, 1);
    std::this_thread::sleep_until(shots_start + std::chrono::milliseconds(550) * (shots + 1));
  }
  const double shots_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - shots_start).count();
  std::printf("gun.wav %d times, every 550 ms: CPU share %.2f%% of one core\n", shots,
              100.0 * (ProcessCpuSeconds() - shots_cpu_start) / shots_wall);
  return 0;
}
