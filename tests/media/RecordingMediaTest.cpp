// Tests of the simulator's media services, which write calls down as text.
#include "media/RecordingMedia.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/MMControl.h"
#include "platform/VideoSurface.h"

namespace {

using media::RecordingMedia;

// Program folder given to each RecordingMedia: sound paths under it are written without it
// ("/opt/game/music/gun.wav" becomes "/music/gun.wav"), while "/opt/gamex/gun.wav" merely shares
// the prefix and stays whole.
const std::string kFolder = "/opt/game";

// One table row: a label for failure messages, the calls made on a fresh media system, and the
// text lines they must produce, in order.
struct RecordingCase {
  const char* what;
  std::function<void(RecordingMedia&)> calls;
  std::vector<std::string> expected;
};

TEST(RecordingMedia, WritesEveryCallAsText) {
  const std::vector<RecordingCase> cases = {
      {"sound commands verbatim", [](RecordingMedia& m) { m.mciExecute("play beep.wav"); m.mciExecute("close music.mp3"); },
       {"play beep.wav", "close music.mp3"}},
      {"malformed commands too", [](RecordingMedia& m) { m.mciExecute(""); m.mciExecute("stop  x"); }, {"", "stop  x"}},
      {"shot from the program folder", [](RecordingMedia& m) { m.sndPlaySoundA(kFolder + "/music/gun.wav", 1); },
       {"sound /music/gun.wav"}},
      {"shot from elsewhere", [](RecordingMedia& m) { m.sndPlaySoundA("/tmp/gun.wav", 1); }, {"sound /tmp/gun.wav"}},
      {"folder name only as a prefix", [](RecordingMedia& m) { m.sndPlaySoundA(kFolder + "x/gun.wav", 1); },
       {"sound /opt/gamex/gun.wav"}},
      {"other flags", [](RecordingMedia& m) { m.sndPlaySoundA(kFolder + "/music/gun.wav", 0); },
       {"sound /music/gun.wav flags 0"}},
      {"video start and stop",
       [](RecordingMedia& m) {
         // The control's name appears in every video line it causes.
         MMControl mm(m, "Form5.MM");
         mm.FileName = kFolder + "/Video/Waves/Wave1.wmv";
         // The recorded open carries FileName with the program folder cut off.
         mm.Command("open");
         mm.hWndDisplay = std::make_shared<VideoSurface>();
         mm.Command("play");
         mm.Command("close");
       },
       {"video Form5.MM open /Video/Waves/Wave1.wmv", "video Form5.MM play", "video Form5.MM close"}},
      {"unknown control command is not a call",
       [](RecordingMedia& m) {
         // Neither "pause" nor "Open" in capitals is a command the control records, so this case
         // expects an empty list.
         MMControl mm(m, "Form1.MM");
         mm.Command("pause");
         mm.Command("Open");
       },
       {}},
  };
  for (const auto& c : cases) {
    // A fresh media system per case, so calls of one case never reach the next case's expected
    // list.
    RecordingMedia media(kFolder);
    c.calls(media);
    EXPECT_EQ(media.TakeCalls(), c.expected) << c.what;
  }
}

TEST(RecordingMedia, TakeCallsHandsOverOnlyNewCalls) {
  RecordingMedia media(kFolder);
  media.mciExecute("play logo.mp3");
  EXPECT_EQ(media.TakeCalls(), std::vector<std::string>{"play logo.mp3"});
  // A take empties what was kept, so a second take right after returns nothing.
  EXPECT_TRUE(media.TakeCalls().empty());
  media.mciExecute("close logo.mp3");
  EXPECT_EQ(media.TakeCalls(), std::vector<std::string>{"close logo.mp3"});
}

TEST(RecordingMedia, KeepsABoundedNumberOfCallsBetweenTakesAndCountsTheRest) {
  RecordingMedia media(kFolder);
  const std::size_t limit = RecordingMedia::kMaxKeptCalls;
  // With limit + 25 calls, the first limit are kept in order ("play 0" to "play limit-1") and the
  // last 25 are only counted.
  for (std::size_t i = 0; i < limit + 25; ++i) media.mciExecute("play " + std::to_string(i));
  std::uint64_t dropped = 0;
  const auto calls = media.TakeCalls(&dropped);
  ASSERT_EQ(calls.size(), limit);
  EXPECT_EQ(calls.front(), "play 0");
  EXPECT_EQ(calls.back(), "play " + std::to_string(limit - 1));
  EXPECT_EQ(dropped, 25u);
  // The next take starts afresh.
  media.mciExecute("close 1");
  EXPECT_EQ(media.TakeCalls(&dropped), std::vector<std::string>{"close 1"});
  // The dropped count is reset by each take, so one call and no overflow give 0.
  EXPECT_EQ(dropped, 0u);
}

TEST(RecordingMedia, KeepsCallsFromSeveralThreadsWhole) {
  RecordingMedia media(kFolder);
  std::vector<std::thread> threads;
  // Four threads of 200 calls each give 800 lines, each of which must equal the text sent.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&media] {
      for (int i = 0; i < 200; ++i) media.mciExecute("play oi.wav");
    });
  }
  for (auto& t : threads) t.join();
  const auto calls = media.TakeCalls();
  ASSERT_EQ(calls.size(), 800u);
  for (const auto& call : calls) EXPECT_EQ(call, "play oi.wav");
}

TEST(RecordingMedia, VideoPlayerOutlivesTheMediaSystem) {
  std::unique_ptr<media::VideoPlayer> player;
  {
    RecordingMedia media(kFolder);
    player = media.NewVideoPlayer("Form10.MM");
  }
  // The player is used after its media system has been destroyed; these calls must still run.
  player->Open(kFolder + "/Video/end.wmv");
  player->Play(nullptr);
  player->Close();
}

}  // namespace
