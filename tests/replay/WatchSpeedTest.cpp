// Watching a replay in windows (SdlReplay on the SDL backend made for
// watching, here on SDL's window-less driver) at every speed, with the
// viewer pausing, going on and changing the speed as it runs: every
// `expect` line of the replay passes, since each timer fires at its own
// instant of game time whatever the pace of the wall clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/HeadlessGame.h"
#include "media/RecordingMedia.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlReplay.h"
#include "platform/sdl/SdlWatchBackend.h"
#include "replay/Watch.h"
#include "tests/replay/ExpectedReplay.h"

namespace {

// Half a second of battle, walking and firing.
std::string Replay() {
  return ExpectedReplay({"start battle", "key down D", "wait 150", "mouse move 700 300", "mouse down 700 300",
                         "wait 150", "key up D", "wait 100", "mouse up 700 300", "wait 100"});
}

void PushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

TEST(WatchSpeedTest, EveryExpectLinePassesAtEverySpeedAndAcrossPausesAndChanges) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::string path = testing::TempDir() + "/speeds.replay";
  std::ofstream(path) << Replay();
  // Slower steps from the normal speed; faster steps; then the viewer's
  // keys, waiting before the run: Space, Space again, and `+` (2x).
  const struct {
    int slower, faster;
    std::vector<SDL_Keycode> keys;
  } cases[] = {{2, 0, {}}, {1, 0, {}}, {0, 0, {}}, {0, 1, {}}, {0, 3, {}}, {0, 0, {SDLK_SPACE, SDLK_SPACE, SDLK_PLUS}}};
  for (const auto& c : cases) {
    SdlWatchBackend backend;
    ASSERT_TRUE(backend.Ready());
    for (int i = 0; i < c.slower; ++i) backend.Slower();
    for (int i = 0; i < c.faster; ++i) backend.Faster();
    SCOPED_TRACE(testing::Message() << "speed " << backend.Speed() << ", " << c.keys.size() << " keys");
    WindowSystem windows(backend);
    media::RecordingMedia media(HeadlessGame::kProgramFolder);
    Game game(windows, media);
    SdlReplay driver(backend);
    for (SDL_Keycode key : c.keys) PushKey(key);
    std::ostringstream errors;
    EXPECT_EQ(WatchReplay(path, game, driver, errors), 0) << errors.str();
    EXPECT_FALSE(windows.Paused());
    EXPECT_EQ(backend.NowMicros(), 500000);
  }
}

// The status bar's words: the time and the length in whole seconds, the speed.
TEST(WatchSpeedTest, TheStatusBarShowsTimeLengthAndSpeed) {
  EXPECT_EQ(SdlReplay::StatusLine(65900000, 362000000, 2), "1:05 / 6:02, 2×");
  EXPECT_EQ(SdlReplay::StatusLine(0, 9000000, 0.25), "0:00 / 0:09, ¼×");
  EXPECT_EQ(SdlReplay::StatusLine(600000000, 600000000, 0.5), "10:00 / 10:00, ½×");
}

}  // namespace
