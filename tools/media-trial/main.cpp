// brennok-media-trial: one media file through the game's real media layer.
//
//   brennok-media-trial [--witness WAVE] [--hold-workers] MODE FILE SECONDS
//
// MODE "sound" plays FILE as a sound by name (as "play NAME" does), "video"
// plays it through a video control into a headless box, "both" does both.
// With --witness a second, good sound plays along; the mix then goes through
// SDL's disk audio driver into a file beside the witness, and the program
// reports whether the witness was heard (the rest of the game's sound goes
// on); on a busy machine the play goes on past SECONDS until the witness is
// heard, for at most kWitnessWait. Then everything is torn down as at the end
// of the game, which
// must not wait for a file. --hold-workers holds every media worker at the
// end of its work until the process is gone, as a file that holds its reader
// up would: the program must still end cleanly. One line on stdout, then exit
// status 0:
//
//   peak_kb=N teardown_ms=N pictures=N shown=yes|no witness=yes|no|none
//
// pictures: pictures the video handed to its box; shown: whether the box held
// a picture when the time was up.
//
// A crash, a hang or a runaway allocation shows in the status, the time or
// the figures; the callers put their own limits around it.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/MMControl.h"
#include "media/MediaWorkers.h"
#include "media/PlaybackMedia.h"
#include "platform/VideoSurface.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the witness may take to be heard after the playing time, when a
// busy machine holds its worker up.
constexpr auto kWitnessWait = std::chrono::seconds(20);

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Whether the 16-bit mix in `file` holds anything louder than faint noise.
bool Heard(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples(1 << 16);
  while (in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2)) ||
         in.gcount() > 0) {
    const auto count = static_cast<std::size_t>(in.gcount()) / 2;
    for (std::size_t i = 0; i < count; ++i)
      if (std::abs(static_cast<int>(samples[i])) > 1000) return true;
  }
  return false;
}

int Usage() {
  std::fputs("usage: brennok-media-trial [--witness WAVE] [--hold-workers] sound|video|both FILE SECONDS\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string witness;
  if (args.size() >= 2 && args[0] == "--witness") {
    witness = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  const bool hold_workers = !args.empty() && args[0] == "--hold-workers";
  if (hold_workers) args.erase(args.begin());
  if (args.size() != 3) return Usage();
  const std::string& mode = args[0];
  const std::string& file = args[1];
  const double seconds = std::atof(args[2].c_str());
  if (mode != "sound" && mode != "video" && mode != "both") return Usage();

  const std::string mix_file = witness.empty() ? std::string() : witness + ".mix";
  if (!witness.empty()) {
    std::remove(mix_file.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mix_file.c_str(), 1);
  } else if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  const GameClock clock(GameClock::Source::kMonotonic);
  // A held worker waits for signals until the process is gone.
  const auto hold = [] {
    for (;;) pause();
  };
  auto media = std::make_unique<media::PlaybackMedia>(
      clock, std::string(), hold_workers ? std::make_shared<media::MediaWorkers>(hold) : nullptr);
  auto box = std::make_shared<VideoSurface>();
  std::unique_ptr<MMControl> control;
  if (mode != "video") media->mciExecute("play " + file);
  if (mode != "sound") {
    control = std::make_unique<MMControl>(*media, "Form5.MM");
    control->FileName = file;
    control->Command("open");
    control->hWndDisplay = box;
    control->Command("play");
  }
  if (!witness.empty()) media->mciExecute("play " + witness);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const auto witness_deadline = Clock::now() + kWitnessWait;
  while (!witness.empty() && !Heard(mix_file) && Clock::now() < witness_deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const bool shown = box->HasFrame();
  const std::uint64_t pictures = box->Version();
  const auto teardown = Clock::now();
  control.reset();
  media.reset();
  const auto teardown_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - teardown).count();
  std::printf("peak_kb=%ld teardown_ms=%lld pictures=%llu shown=%s witness=%s\n", PeakKilobytes(),
              static_cast<long long>(teardown_ms), static_cast<unsigned long long>(pictures), shown ? "yes" : "no",
              witness.empty() ? "none" : Heard(mix_file) ? "yes" : "no");
  std::fflush(stdout);
  if (!mix_file.empty()) std::remove(mix_file.c_str());
  // Like the game at its end: a worker a file still holds up is left behind.
  return 0;
}
