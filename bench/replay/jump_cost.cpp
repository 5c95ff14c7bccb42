// replay_jump_cost: how long a viewer waits after a jump while watching a
// replay in windows, and the CPU it costs.
//
//   replay_jump_cost FILE
//
// For each jump (to a tenth, to the middle, to the end of the replay) it
// opens the windows on the display SDL chooses (a virtual one, or SDL's
// window-less driver with SDL_VIDEODRIVER=dummy), starts watching FILE,
// jumps at once and stops when the game stands at the instant jumped to:
// the replay checked twice, the game built twice, and the replay run from
// its start at full speed up to the instant. Prints a Markdown table row
// for each.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>

#include "app/WatchJumps.h"
#include "bench/CpuTime.h"
#include "game/Game.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlWatchBackend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: replay_jump_cost FILE\n", stderr);
    return 2;
  }
  using Kind = SdlWatchBackend::Jump::Kind;
  const struct {
    const char* name;
    SdlWatchBackend::Jump jump;
  } jumps[] = {{"1 (a tenth)", {Kind::kTenth, 1}},
               {"5 (the middle)", {Kind::kTenth, 5}},
               {"the end", {Kind::kTo, std::numeric_limits<std::int64_t>::max()}}};
  std::puts("| Jump | To game instant | Wall time | CPU (user + system) |\n|---|---|---|---|");
  for (const auto& jump : jumps) {
    SdlWatchBackend viewer;
    if (!viewer.Ready()) {
      std::fputs("replay_jump_cost: no display\n", stderr);
      return 1;
    }
    viewer.SetProgramFolder(BRENNOK_MEDIA_DIR);
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuSeconds();
    double wall = 0, cpu = 0;
    std::int64_t reached = -1;
    WatchOptions options{argv[1], BRENNOK_MEDIA_DIR, 100, false, [&](Game& game, std::int64_t micros) {
                           wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
                           cpu = ProcessCpuSeconds() - cpu_start;
                           reached = micros;
                           game.windows.End();
                         }};
    viewer.AskJump(jump.jump);
    const int status = WatchWithJumps(viewer, options, std::cerr);
    if (reached < 0) {
      std::fprintf(stderr, "replay_jump_cost: the jump to %s did not arrive (status %d)\n", jump.name, status);
      return 1;
    }
    std::printf("| %s | %.1f s | %.2f s | %.2f s |\n", jump.name, static_cast<double>(reached) / 1e6, wall, cpu);
  }
  return 0;
}
