// Tests of the sounds played by name and the shot, heard through SDL's disk
// audio driver, which writes the mix to a file at the pace of a real device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "media/HeldMedia.h"
#include "media/MediaWorkers.h"
#include "media/PlaybackMedia.h"
#include "platform/GameClock.h"
#include "platform/VideoSurface.h"

namespace {

using namespace std::chrono_literals;
using media_test::DiskSampleCount;
using media_test::DiskSamples;
using media_test::Peak;
using media_test::ToneLevel;
using media_test::WaitFor;

constexpr std::size_t kSamplesPerSecond = 44100 * 2;
// Sound already handed to the device when a sound stops: two device buffers
// and some slack.
constexpr std::size_t kStopLatency = kSamplesPerSecond / 5;

class SoundPlayback : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = media_test::FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    disk_ = dir_ / "mix.raw";
    driver_ = std::make_unique<media_test::AudioDriver>("disk", disk_);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(media_test::MediaDir());
    media_ = std::make_unique<media::PlaybackMedia>(clock_, std::string{}, workers_);
    ASSERT_TRUE(media_->HasSoundDevice());
  }

  void TearDown() override {
    media_.reset();
    driver_.reset();
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  // Waits for the next `seconds` of the mix and returns them.
  std::vector<std::int16_t> Listen(double seconds) {
    const std::size_t from = DiskSampleCount(disk_);
    const auto wanted = static_cast<std::size_t>(seconds * kSamplesPerSecond);
    EXPECT_TRUE(WaitFor([&] { return DiskSampleCount(disk_) >= from + wanted; }, 10s));
    auto samples = DiskSamples(disk_, from);
    samples.resize(std::min(samples.size(), wanted));
    return samples;
  }

  // The loudest sample written since sample `from`.
  int PeakSince(std::size_t from) { return Peak(DiskSamples(disk_, from)); }

  // Waits until the board has handled every command, then skips the sound
  // that was already on its way to the device.
  void Settle() {
    media_->OpenSounds();
    Listen(static_cast<double>(kStopLatency) / kSamplesPerSecond);
  }

  std::string Tone(const std::string& name, const std::vector<std::pair<double, double>>& tones) {
    const auto file = dir_ / name;
    media_test::WriteToneWave(file, tones);
    return file.string();
  }

  std::filesystem::path dir_;
  std::filesystem::path disk_;
  std::filesystem::path old_cwd_;
  std::unique_ptr<media_test::AudioDriver> driver_;
  GameClock clock_{GameClock::Source::kMonotonic};
  std::shared_ptr<media::MediaWorkers> workers_ = std::make_shared<media::MediaWorkers>();
  std::unique_ptr<media::PlaybackMedia> media_;
};

TEST_F(SoundPlayback, DefaultSoundsPlayAndCloseSilencesThem) {
  for (const char* name : {"music.mp3", "logo.mp3", "verti.mp3", "omg.wav"}) {
    const std::size_t from = DiskSampleCount(disk_);
    media_->mciExecute(std::string("play ") + name);
    EXPECT_TRUE(WaitFor([&] { return PeakSince(from) > 1000; }, 5s))
        << name << " is not heard";
    EXPECT_EQ(media_->OpenSounds(), 1u) << name;
    media_->mciExecute(std::string("close ") + name);
    EXPECT_EQ(media_->OpenSounds(), 0u) << name;
    Settle();
    EXPECT_EQ(Peak(Listen(0.3)), 0) << name << " still sounds after its close";
  }
}

TEST_F(SoundPlayback, SoundsOverlapAndCloseOnlyTheirOwn) {
  const std::string low = Tone("low.wav", {{440, 4}});
  const std::string high = Tone("high.wav", {{1500, 4}});
  media_->mciExecute("play " + low);
  media_->mciExecute("play " + high);
  Settle();
  auto both = Listen(0.25);
  EXPECT_GT(ToneLevel(both, 440), 0.2);
  EXPECT_GT(ToneLevel(both, 1500), 0.2);
  EXPECT_LT(ToneLevel(both, 3000), 0.02);

  media_->mciExecute("close " + low);
  Settle();
  auto one = Listen(0.25);
  EXPECT_LT(ToneLevel(one, 440), 0.02);
  EXPECT_GT(ToneLevel(one, 1500), 0.2);
}

TEST_F(SoundPlayback, PlayOfAnOpenSoundStartsItAgain) {
  const std::string tune = Tone("tune.wav", {{440, 0.8}, {1000, 4}});
  media_->mciExecute("play " + tune);
  Settle();
  ASSERT_TRUE(WaitFor([&] { return ToneLevel(Listen(0.1), 1000) > 0.2; }, 5s));
  media_->mciExecute("PLAY " + tune);  // the verb in any case
  Settle();
  const auto again = Listen(0.1);
  EXPECT_GT(ToneLevel(again, 440), 0.2);
  EXPECT_LT(ToneLevel(again, 1000), 0.02);
  EXPECT_EQ(media_->OpenSounds(), 1u);
}

// A short sound is decoded once and then played from memory: again from its
// start, from an offset, and read anew once its file has changed.
TEST_F(SoundPlayback, AShortSoundPlaysAgainAsItsFileIsNow) {
  const std::string shot = Tone("shot.wav", {{700, 0.6}, {3000, 0.6}});
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "from the file" : "from memory");
    media_->sndPlaySoundA(shot, 1);
    media_->OpenSounds();
    const auto heard = Listen(0.5);
    EXPECT_GT(ToneLevel(heard, 700), 0.2);
    EXPECT_LT(ToneLevel(heard, 3000), 0.02);
  }
  media_->sndPlaySoundSince(shot, clock_.NowMicros() - 700000);
  Settle();
  const auto late = Listen(0.2);
  EXPECT_LT(ToneLevel(late, 700), 0.02) << "the kept sound started from its beginning";
  EXPECT_GT(ToneLevel(late, 3000), 0.2);

  Tone("shot.wav", {{1500, 1}});
  media_->sndPlaySoundA(shot, 1);
  Settle();
  const auto changed = Listen(0.25);
  EXPECT_GT(ToneLevel(changed, 1500), 0.2) << "the changed file was not read again";
  EXPECT_LT(ToneLevel(changed, 700), 0.02);
}

// A sound started as if played earlier (a replay jumping into its middle)
// sounds from its offset; one whose end has passed is not heard at all.
TEST_F(SoundPlayback, SoundsPlayedSinceAnEarlierInstantStartAtTheirOffset) {
  const std::string tune = Tone("late-tune.wav", {{440, 2}, {1500, 4}});
  const std::string shot = Tone("late-shot.wav", {{700, 1}, {3000, 4}});
  const std::int64_t now = clock_.NowMicros();
  media_->mciExecuteSince("play " + tune, now - 2500000);
  media_->sndPlaySoundSince(shot, now - 1500000);
  Settle();
  const auto heard = Listen(0.25);
  EXPECT_LT(ToneLevel(heard, 440), 0.02) << "the tune's beginning was played";
  EXPECT_GT(ToneLevel(heard, 1500), 0.2);
  EXPECT_LT(ToneLevel(heard, 700), 0.02) << "the shot's beginning was played";
  EXPECT_GT(ToneLevel(heard, 3000), 0.2);

  media_->mciExecute("close " + tune);
  media_->sndPlaySoundA("", 1);
  media_->mciExecuteSince("play " + Tone("over.wav", {{440, 1}}), clock_.NowMicros() - 5000000);
  EXPECT_EQ(media_->OpenSounds(), 0u) << "a sound past its end is open";
  Settle();
  EXPECT_EQ(Peak(Listen(0.25)), 0);
}

// While held, nothing plays; the release starts what is open then, each from
// its offset, and after it every call plays at once.
TEST_F(SoundPlayback, HeldMediaStartWhatIsOpenAtTheReleaseFromItsOffset) {
  media::HeldMedia held(*media_, clock_);
  const std::string tune = Tone("held-tune.wav", {{440, 0.5}, {1500, 4}});
  const std::string closed = Tone("held-closed.wav", {{3000, 4}});
  held.mciExecute("play " + tune);
  held.mciExecute("play " + closed);
  held.mciExecute("close " + closed);
  held.sndPlaySoundA(Tone("held-shot.wav", {{700, 4}}), 1);
  auto box = std::make_shared<VideoSurface>();
  std::unique_ptr<media::VideoPlayer> video = held.NewVideoPlayer("Form5.MM");
  video->Open((media_test::MediaDir() / "Video/Waves/Wave1.wmv").string());
  video->Play(box);
  std::this_thread::sleep_for(700ms);  // the tune is past its first tone
  EXPECT_EQ(media_->OpenSounds(), 0u) << "a held sound plays";
  EXPECT_FALSE(box->HasFrame()) << "a held video shows";

  held.Release();
  EXPECT_EQ(media_->OpenSounds(), 2u);
  EXPECT_TRUE(WaitFor([&] { return box->HasFrame(); }, 10s)) << "the video does not show";
  Settle();
  // Beside the video's sound track the limiter brings the tones down a little.
  const auto heard = Listen(0.25);
  EXPECT_LT(ToneLevel(heard, 440), 0.02) << "the tune's beginning was played";
  EXPECT_GT(ToneLevel(heard, 1500), 0.1);
  EXPECT_GT(ToneLevel(heard, 700), 0.1);
  EXPECT_LT(ToneLevel(heard, 3000), 0.02) << "a sound closed while held plays";

  held.mciExecute("close " + tune);
  EXPECT_EQ(media_->OpenSounds(), 1u) << "a call after the release does not reach the media";
  video->Close();
  EXPECT_FALSE(box->HasFrame());
}

TEST_F(SoundPlayback, NewShotReplacesTheOneStillSounding) {
  const std::string first = Tone("first.wav", {{440, 4}});
  const std::string second = Tone("second.wav", {{1500, 4}});
  media_->mciExecute("play " + Tone("music.wav", {{700, 4}}));
  media_->sndPlaySoundA(first, 1);
  Settle();
  EXPECT_GT(ToneLevel(Listen(0.2), 440), 0.2);
  media_->sndPlaySoundA(second, 1);
  Settle();
  const auto heard = Listen(0.2);
  EXPECT_LT(ToneLevel(heard, 440), 0.02);
  EXPECT_GT(ToneLevel(heard, 1500), 0.2);
  EXPECT_GT(ToneLevel(heard, 700), 0.2) << "the shot must not touch other sounds";
  EXPECT_EQ(media_->OpenSounds(), 2u);
}

TEST_F(SoundPlayback, DefaultShotPlaysAndEndsByItself) {
  const std::size_t from = DiskSampleCount(disk_);
  media_->sndPlaySoundA((media_test::MediaDir() / "music/gun.wav").string(), 1);
  EXPECT_TRUE(WaitFor([&] { return PeakSince(from) > 1000; }, 5s));
  EXPECT_TRUE(WaitFor([&] { return media_->OpenSounds() == 0; }, 5s)) << "a played-out shot is freed";
}

// A sound short enough to lie whole in its voice (the shot) needs its worker
// no longer than it takes to put it there; it still plays out, and counts as
// open until it has.
TEST_F(SoundPlayback, AShortSoundPlaysOutWithoutItsWorker) {
  media_->sndPlaySoundA(Tone("shot.wav", {{440, 1}}), 1);
  ASSERT_EQ(media_->OpenSounds(), 1u);
  EXPECT_TRUE(WaitFor([&] { return workers_->Live() == 0; }, 5s)) << "the worker waits for its sound to play out";
  EXPECT_EQ(media_->OpenSounds(), 1u) << "the sound ended with its worker";
  EXPECT_GT(ToneLevel(Listen(0.2), 440), 0.2);
  EXPECT_TRUE(WaitFor([&] { return media_->OpenSounds() == 0; }, 5s));
  Settle();
  EXPECT_EQ(Peak(Listen(0.2)), 0);
}

TEST_F(SoundPlayback, MalformedAndUnknownCommandsDoNothing) {
  const std::string tone = Tone("tone.wav", {{440, 4}});
  const std::vector<std::string> commands = {
      "", "play", "   ", "play " + tone + " now", "stop " + tone, "open " + tone, "playtone.wav", "play" + tone,
      "close", "close nothing.wav"};
  for (const std::string& command : commands) {
    media_->mciExecute(command);
  }
  EXPECT_EQ(media_->OpenSounds(), 0u);
  Settle();
  EXPECT_EQ(Peak(Listen(0.2)), 0);
}

TEST_F(SoundPlayback, UnplayableFilesAreSilence) {
  std::filesystem::create_directories(dir_ / "folder.wav");
  std::ofstream(dir_ / "empty.mp3").close();
  std::ofstream(dir_ / "text.wav") << "RIFF but not really a wave file at all";
  for (const char* name : {"missing.mp3", "folder.wav", "empty.mp3", "text.wav"}) {
    media_->mciExecute("play " + (dir_ / name).string());
    media_->sndPlaySoundA((dir_ / name).string(), 1);
  }
  EXPECT_EQ(media_->OpenSounds(), 0u);
  Settle();
  EXPECT_EQ(Peak(Listen(0.2)), 0);
}

}  // namespace
