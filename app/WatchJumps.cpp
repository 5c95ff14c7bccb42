// WatchJumps: one game for each run of the replay, built again at every jump.
#include "app/WatchJumps.h"

#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "game/Game.h"
#include "media/HeldMedia.h"
#include "media/PlaybackMedia.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlReplay.h"
#include "platform/sdl/SdlWatchBackend.h"
#include "replay/LinesPassedOn.h"
#include "replay/Watch.h"

namespace {

// What one run leaves to the next.
struct Carried {
  bool paused = false;
  std::optional<std::int64_t> jump_to;
};

// One run of the replay, from its start; true when it was left for a jump.
bool WatchOnce(SdlWatchBackend& viewer, const WatchOptions& options, Carried& carried, int& status,
               std::ostream& errors) {
  WindowSystem windows(viewer);
  media::PlaybackMedia media(viewer.Clock(), options.program_folder);
  media.SetVolume(options.volume);
  media.SetMuted(options.muted);
  media.SetRate(viewer.Speed());
  media::HeldMedia held(media, viewer.Clock());
  if (!carried.jump_to) held.Release();
  Game game(windows, held);
  viewer.OnSpeedChange([&media](double speed) { media.SetRate(speed); });
  SdlReplay driver(viewer);
  if (carried.jump_to) {
    driver.JumpTo(*carried.jump_to, [&, micros = *carried.jump_to] {
      if (options.arrived) options.arrived(game, micros);
      if (carried.paused) windows.SetPaused(true);
      held.Release();
    });
  }
  status = WatchReplay(options.file, game, driver, errors);
  viewer.OnSpeedChange(nullptr);
  carried.paused = windows.Paused();
  carried.jump_to = driver.LeftFor();
  return carried.jump_to.has_value();
}

}  // namespace

int WatchWithJumps(SdlWatchBackend& viewer, const WatchOptions& options, std::ostream& errors) {
  // Each run of the replay says the same warnings: each is passed on once.
  std::set<std::string> seen;
  LinesPassedOn once(errors, [&seen](const std::string& line) { return seen.insert(line).second; });
  std::ostream said(&once);
  Carried carried;
  int status = 0;
  while (WatchOnce(viewer, options, carried, status, said)) viewer.Restart();
  said.flush();
  return status;
}
