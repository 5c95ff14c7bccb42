// Tests of videos played through the video control into a picture box's
// surface, with the default videos, on a virtual game clock: a video shows
// the picture of the clock's time and moves on only when the clock does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "MediaTestSupport.h"
#include "media/MMControl.h"
#include "media/PlaybackMedia.h"
#include "media/VideoFilePlayer.h"
#include "platform/GameClock.h"
#include "platform/VideoSurface.h"

namespace {

using namespace std::chrono_literals;
using media_test::WaitFor;

// The frame's brightest channel value in rows [top, bottom).
int Brightest(const Picture& frame, int top, int bottom) {
  int brightest = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const auto pixel = frame.At(x, y);
      brightest = std::max({brightest, int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)});
    }
  }
  return brightest;
}

bool TopBytesClear(const Picture& frame) {
  for (const auto pixel : frame.pixels) {
    if ((pixel & 0xFF000000u) != 0) return false;
  }
  return true;
}

class VideoPlayback : public testing::Test {
 protected:
  void Start(MMControl& mm, const std::string& path) {
    mm.FileName = (media_test::MediaDir() / path).string();
    mm.Command("open");
    mm.hWndDisplay = box_;
    mm.Command("play");
  }

  // Waits until the box has shown at least `pictures` pictures and then
  // nothing new for `quiet`: the video has shown everything up to the
  // clock's time.
  bool WaitForQuiet(std::uint64_t pictures) { return WaitForQuiet(*box_, pictures); }
  static bool WaitForQuiet(const VideoSurface& box, std::uint64_t pictures, std::chrono::milliseconds quiet = 500ms,
                           std::chrono::milliseconds limit = 30s) {
    if (!WaitFor([&] { return box.HasFrame() && box.Version() >= pictures; }, limit)) return false;
    auto version = box.Version();
    auto since = std::chrono::steady_clock::now();
    return WaitFor(
        [&] {
          const auto now = std::chrono::steady_clock::now();
          if (box.Version() != version) {
            version = box.Version();
            since = now;
          }
          return now - since >= quiet;
        },
        limit);
  }

  media_test::AudioDriver driver_{"dummy"};
  GameClock clock_{GameClock::Source::kVirtual};
  media::PlaybackMedia media_{clock_};
  std::shared_ptr<VideoSurface> box_ = std::make_shared<VideoSurface>();
};

TEST_F(VideoPlayback, FramesArriveAtTheVideosOwnSize) {
  struct Case {
    const char* path;
    int width;
    int height;
  };
  for (const Case& c : {Case{"Video/first.wmv", 1008, 496}, Case{"Video/Waves/Wave3.wmv", 312, 192},
                        Case{"Video/dead.wmv", 968, 520}}) {
    MMControl mm(media_, "Form1.MM");
    Start(mm, c.path);
    ASSERT_TRUE(WaitFor([&] { return box_->HasFrame(); }, 10s)) << c.path;
    const auto first = box_->Version();
    clock_.MoveTo(clock_.NowMicros() + 1000000);
    EXPECT_TRUE(WaitFor([&] { return box_->Version() > first + 3; }, 10s)) << c.path << " does not move on";
    Picture frame;
    ASSERT_TRUE(box_->CopyFrame(frame));
    EXPECT_EQ(frame.width, c.width) << c.path;
    EXPECT_EQ(frame.height, c.height) << c.path;
    EXPECT_TRUE(TopBytesClear(frame)) << c.path;
    mm.Command("close");
    EXPECT_FALSE(box_->HasFrame()) << c.path;
  }
}

TEST_F(VideoPlayback, LastFrameStaysAndCloseShowsTheBackgroundAgain) {
  MMControl mm(media_, "Form5.MM");
  Start(mm, "Video/Waves/Wave1.wmv");
  clock_.MoveTo(2000000);  // the middle of a four-second video, 25 pictures a second
  ASSERT_TRUE(WaitForQuiet(1));
  const auto middle = box_->Version();
  clock_.MoveTo(60000000);
  ASSERT_TRUE(WaitForQuiet(middle + 1));
  EXPECT_GT(box_->Version(), middle + 25) << "the second half was not shown";
  Picture last;
  ASSERT_TRUE(box_->CopyFrame(last));
  // The title stands in the lower rows, the only ones the battle shows.
  EXPECT_GT(Brightest(last, 100, 170), 200);
  EXPECT_LT(Brightest(last, 0, 60), 40);
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s)) << "the sound track plays out";

  mm.Command("close");
  EXPECT_FALSE(box_->HasFrame());
}

// Paused, the clock stands and the video holds its picture; going on, it
// goes on from there.
TEST_F(VideoPlayback, APausedGameHoldsThePicture) {
  MMControl mm(media_, "Form1.MM");
  Start(mm, "Video/first.wmv");
  clock_.MoveTo(1000000);
  ASSERT_TRUE(WaitForQuiet(1));
  const auto held = box_->Version();
  clock_.Pause();
  clock_.MoveTo(5000000);
  ASSERT_TRUE(WaitForQuiet(held));
  EXPECT_EQ(box_->Version(), held);
  clock_.Resume();
  clock_.MoveTo(1500000);
  ASSERT_TRUE(WaitForQuiet(held + 1));
  // Half a second of a 25-pictures-a-second video.
  EXPECT_GE(box_->Version(), held + 10);
  EXPECT_LE(box_->Version(), held + 15);
}

TEST_F(VideoPlayback, CloseStopsTheVideoAtOnceAndOpenPlayStartsOver) {
  MMControl mm(media_, "Form2.MM");
  Start(mm, "Video/logo.wmv");
  ASSERT_TRUE(WaitFor([&] { return box_->HasFrame(); }, 10s));
  mm.Command("close");
  EXPECT_FALSE(box_->HasFrame());
  const auto closed = box_->Version();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(box_->Version(), closed) << "a closed video still draws";
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s)) << "a closed video still sounds";

  // The menu's restart: the same four steps again.
  Start(mm, "Video/logo.wmv");
  EXPECT_TRUE(WaitFor([&] { return box_->HasFrame(); }, 10s));
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 1; }, 5s)) << "the sound track plays";
}

TEST_F(VideoPlayback, DestroyedControlOrDetachedBoxStopsTheVideo) {
  {
    MMControl mm(media_, "Form10.MM");
    Start(mm, "Video/end.wmv");
    ASSERT_TRUE(WaitFor([&] { return box_->HasFrame(); }, 10s));
  }
  EXPECT_FALSE(box_->HasFrame());
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s));

  MMControl mm(media_, "Form10.MM");
  Start(mm, "Video/dead.wmv");
  ASSERT_TRUE(WaitFor([&] { return box_->HasFrame(); }, 10s));
  box_->Detach();
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s));
  const auto detached = box_->Version();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(box_->Version(), detached);
}

TEST_F(VideoPlayback, PlaysWithoutABoxOrWithoutOpen) {
  MMControl mm(media_, "Form5.MM");
  mm.Command("play");  // nothing opened: nothing happens
  mm.FileName = (media_test::MediaDir() / "Video/Waves/Wave2.wmv").string();
  mm.Command("open");
  mm.Command("play");  // no box: only the sound track
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 1; }, 5s));
  mm.Command("close");
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s));
  EXPECT_FALSE(box_->HasFrame());
}

// A video played since an earlier instant (a replay jumping into it) shows
// just the picture an uninterrupted play shows at that instant, and only it.
TEST_F(VideoPlayback, PlayedSinceAnEarlierInstantShowsThePictureDueNow) {
  struct Case {
    std::int64_t played_at;
    std::int64_t now;
  };
  const std::string path = (media_test::MediaDir() / "Video/Waves/Wave1.wmv").string();
  for (const Case& c : {Case{0, 2000000}, Case{1000000, 1020000}, Case{3000000, 3000000}, Case{0, 30000000}}) {
    GameClock clock(GameClock::Source::kVirtual);
    auto mixer = std::make_shared<media::AudioMixer>(&clock);
    auto workers = std::make_shared<media::MediaWorkers>();
    clock.MoveTo(c.played_at);
    media::VideoFilePlayer watched(mixer, workers, clock);
    auto watched_box = std::make_shared<VideoSurface>();
    watched.Open(path);
    watched.Play(watched_box);
    ASSERT_TRUE(WaitFor([&] { return watched_box->HasFrame(); }, 10s)) << c.now;
    // The uninterrupted play: the clock goes on in steps.
    for (std::int64_t at = c.played_at; at < c.now; at = std::min(at + 40000, c.now)) {
      clock.MoveTo(at);
      std::this_thread::sleep_for(2ms);
    }
    clock.MoveTo(c.now);

    media::VideoFilePlayer jumped(mixer, workers, clock);
    auto jumped_box = std::make_shared<VideoSurface>();
    jumped.Open(path);
    jumped.PlaySince(jumped_box, c.played_at);
    ASSERT_TRUE(WaitFor([&] { return jumped_box->HasFrame(); }, 10s)) << c.now;
    ASSERT_TRUE(WaitForQuiet(*watched_box, 1));
    ASSERT_TRUE(WaitForQuiet(*jumped_box, 1));
    EXPECT_EQ(jumped_box->Version(), 1u) << "pictures before the instant were shown, at " << c.now;
    Picture expected, shown;
    ASSERT_TRUE(watched_box->CopyFrame(expected));
    ASSERT_TRUE(jumped_box->CopyFrame(shown));
    EXPECT_EQ(shown.pixels, expected.pixels) << c.played_at << " to " << c.now;
    watched.Close();
    jumped.Close();
    workers->WaitIdle(5s);
  }
}

TEST(VideoWithoutSoundDevice, StillShowsItsPictures) {
  media_test::AudioDriver no_device("no-such-driver");
  GameClock clock(GameClock::Source::kVirtual);
  media::PlaybackMedia media(clock);
  EXPECT_FALSE(media.HasSoundDevice());
  auto box = std::make_shared<VideoSurface>();
  MMControl mm(media, "Form1.MM");
  mm.FileName = (media_test::MediaDir() / "Video/first.wmv").string();
  mm.Command("open");
  mm.hWndDisplay = box;
  mm.Command("play");
  EXPECT_TRUE(WaitFor([&] { return box->HasFrame(); }, 10s));
  media.mciExecute("play " + (media_test::MediaDir() / "music.mp3").string());
  media.sndPlaySoundA((media_test::MediaDir() / "music/gun.wav").string(), 1);
  EXPECT_EQ(media.OpenSounds(), 0u);
  EXPECT_EQ(media.PlayingVoices(), 0u);
  mm.Command("close");
  EXPECT_FALSE(box->HasFrame());
}

}  // namespace
