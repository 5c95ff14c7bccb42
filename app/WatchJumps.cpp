// WatchJumps: one game for each run of the replay, built again at every jump.
#include "app/WatchJumps.h"

#include <optional>
#include <ostream>
#include <set>
#include <streambuf>
#include <string>

#include "game/Game.h"
#include "media/HeldMedia.h"
#include "media/PlaybackMedia.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlReplay.h"
#include "platform/sdl/SdlWatchBackend.h"
#include "replay/Watch.h"

namespace {

// Passes what is written on to `out` a whole line at a time, leaving out a
// line written before: each run of the replay says the same warnings.
class EachLineOnce : public std::streambuf {
 public:
  explicit EachLineOnce(std::ostream& out) : out_(out) {}
  ~EachLineOnce() override { out_ << line_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') {
      if (said_.insert(line_).second) out_ << line_;
      line_.clear();
    }
    return c;
  }
  int sync() override {
    out_.flush();
    return 0;
  }

 private:
  std::ostream& out_;
  std::string line_;
  std::set<std::string> said_;
};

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
  EachLineOnce once(errors);
  std::ostream said(&once);
  Carried carried;
  int status = 0;
  while (WatchOnce(viewer, options, carried, status, said)) viewer.Restart();
  said.flush();
  return status;
}
