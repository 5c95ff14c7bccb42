// Timer lateness and idle CPU of the SDL backend, on a real display (run it
// under Xvfb). A battle-sized window runs an input tick (written 3 ms, so it
// runs every 15.625 ms) and a 90 ms frame tick that redraws its canvas, for
// the given number of seconds (10 unless given); then every timer is off and
// the program only waits for 5 s. Prints the median and 99th percentile of
// how late each timer fired, and the CPU the process used in both phases as a
// share of one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace {

// The wall clock in microseconds: a handler's NowMicros() is its tick's due
// instant, however late the loop fired it.
std::int64_t WallMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How late one timer fires, against the beat it keeps from its start.
struct Lateness {
  std::int64_t period = 0;
  std::int64_t next_due = 0;
  std::vector<std::int64_t> samples;

  void Start(std::int64_t now, std::int64_t period_micros) {
    period = period_micros;
    next_due = now + period;
  }
  void Tick(std::int64_t now) {
    samples.push_back(now - next_due);
    while (next_due <= now) next_due += period;
  }
  double PercentileMs(double fraction) const {
    std::vector<std::int64_t> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[index]) / 1000.0;
  }
};

Picture Pattern(int width, int height) {
  Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  return picture;
}

class LatenessForm : public Form {
 public:
  LatenessForm(WindowSystem& windows, const Picture& scene, double seconds)
      : Form(windows, FormLayout{"Form5", "Form5", 999, 487, 0, 0, &scene, 0, {}}),
        seconds_(seconds), sprite_(Pattern(137, 168)), mask_(sprite_) {
    CreateCanvas();
    Timer1.Tick = [this] { Timer1_Timer(); };
    Timer2.Tick = [this] { input.Tick(WallMicros()); };
    Timer3.Tick = [this] { Timer3_Timer(); };
    Timer4.Tick = [this] { Timer4_Timer(); };
  }

  void Form_Load() override {
    const std::int64_t now = WallMicros();
    frame.Start(now, 90000);
    input.Start(now, Timer::kResolutionMicros);
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
    Timer3.SetInterval(seconds_ * 1000);
    Timer3.SetEnabled(true);
    busy_cpu_start = ProcessCpuSeconds();
  }

  Timer Timer1{*this, "Timer1", 90, false};
  Timer Timer2{*this, "Timer2", 3, false};
  Timer Timer3{*this, "Timer3", 10000, false};  // ends the busy phase
  Timer Timer4{*this, "Timer4", 5000, false};   // ends the idle phase
  Lateness frame, input;
  double busy_cpu_start = 0, busy_cpu = 0, idle_cpu = 0;

 private:
  // The frame tick: clear and redraw, as the battle does.
  void Timer1_Timer() {
    frame.Tick(WallMicros());
    Canvas& canvas = *GetCanvas();
    canvas.Clear();
    for (int i = 0; i < 6; ++i) canvas.MaskedBlit(mask_, sprite_, 100.0 + i * 140, 250);
  }
  void Timer3_Timer() {
    busy_cpu = ProcessCpuSeconds() - busy_cpu_start;
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    Timer3.SetEnabled(false);
    idle_cpu_start_ = ProcessCpuSeconds();
    Timer4.SetEnabled(true);
  }
  void Timer4_Timer() {
    idle_cpu = ProcessCpuSeconds() - idle_cpu_start_;
    Windows().End();
  }

  double seconds_;
  Picture sprite_, mask_;
  double idle_cpu_start_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  SdlBackend backend;
  if (!backend.Ready()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  WindowSystem windows(backend);
  const Picture scene = Pattern(1000, 520);
  FormSlot<LatenessForm> slot(windows, "Form5",
                              [&] { return std::make_unique<LatenessForm>(windows, scene, seconds); });
  slot.Show();
  backend.Run(windows);
  const LatenessForm& form = *slot.Get();
  std::printf("timer        ticks  median ms  p99 ms   max ms\n");
  for (const auto& [name, lateness] : {std::pair{"15.625 ms", &form.input}, std::pair{"90 ms", &form.frame}})
    std::printf("%-10s %7zu %10.3f %7.3f %8.3f\n", name, lateness->samples.size(), lateness->PercentileMs(0.5),
                lateness->PercentileMs(0.99), lateness->PercentileMs(1.0));
  std::printf("CPU while the timers run (%.0f s): %.2f%% of a core\n", seconds, 100.0 * form.busy_cpu / seconds);
  std::printf("CPU while waiting idle (5 s): %.3f%% of a core\n", 100.0 * form.idle_cpu / 5.0);
  return 0;
}
