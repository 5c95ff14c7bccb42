// Tests of files that never open, lie in their headers or stand where a file
// should be: nobody waits for them, they are silence or a black box, and the
// rest of the sound goes on. Bare sound names are looked up in the current
// directory, then in the program folder. (Memory and time limits on such
// files are checked in processes of their own: hostile/hostile_files.py.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "media/MMControl.h"
#include "media/MediaWorkers.h"
#include "media/PlaybackMedia.h"
#include "platform/VideoSurface.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using media_test::DiskSampleCount;
using media_test::DiskSamples;
using media_test::Peak;
using media_test::ToneLevel;
using media_test::WaitFor;

constexpr std::size_t kSamplesPerSecond = 44100 * 2;

// A wave file of 16-bit mono samples (a 440 Hz tone) whose header claims
// `rate`.
void WriteWaveClaiming(const fs::path& file, std::uint32_t rate, std::size_t samples) {
  std::vector<std::int16_t> data(samples);
  for (std::size_t i = 0; i < samples; ++i) data[i] = static_cast<std::int16_t>(i % 100 < 50 ? 9000 : -9000);
  auto u32 = [](std::ofstream& out, std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  auto u16 = [](std::ofstream& out, std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  const auto bytes = static_cast<std::uint32_t>(samples * 2);
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  u32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);
  u16(out, 1);
  u32(out, rate);
  u32(out, rate * 2);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, bytes);
  out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

class HostileMedia : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = media_test::FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    disk_ = dir_ / "mix.raw";
    driver_ = std::make_unique<media_test::AudioDriver>("disk", disk_);
    old_cwd_ = fs::current_path();
  }

  void TearDown() override {
    media_.reset();
    driver_.reset();
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  void StartMedia(const std::string& program_folder = {}, std::shared_ptr<media::MediaWorkers> workers = nullptr) {
    media_ = std::make_unique<media::PlaybackMedia>(clock_, program_folder, std::move(workers));
    ASSERT_TRUE(media_->HasSoundDevice());
  }

  // The mix from now on, for `seconds`.
  std::vector<std::int16_t> Listen(double seconds) {
    const std::size_t from = DiskSampleCount(disk_);
    const auto wanted = static_cast<std::size_t>(seconds * kSamplesPerSecond);
    EXPECT_TRUE(WaitFor([&] { return DiskSampleCount(disk_) >= from + wanted; }, 10s));
    auto samples = DiskSamples(disk_, from);
    samples.resize(std::min(samples.size(), wanted));
    return samples;
  }

  std::string Tone(const fs::path& file, double frequency) {
    media_test::WriteToneWave(file, {{frequency, 4}});
    return file.string();
  }

  fs::path dir_;
  fs::path disk_;
  fs::path old_cwd_;
  std::unique_ptr<media_test::AudioDriver> driver_;
  GameClock clock_{GameClock::Source::kMonotonic};
  std::unique_ptr<media::PlaybackMedia> media_;
};

TEST_F(HostileMedia, NamedPipesAreBrokenFilesAndNobodyWaitsForThem) {
  ASSERT_EQ(mkfifo((dir_ / "beep.wav").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_ / "logo.wmv").c_str(), 0600), 0);
  auto workers = std::make_shared<media::MediaWorkers>();
  StartMedia({}, workers);
  auto box = std::make_shared<VideoSurface>();
  auto mm = std::make_unique<MMControl>(*media_, "Form2.MM");
  const auto start = Clock::now();
  media_->mciExecute("play " + (dir_ / "beep.wav").string());
  media_->sndPlaySoundA((dir_ / "beep.wav").string(), 1);
  mm->FileName = (dir_ / "logo.wmv").string();
  mm->Command("open");
  mm->hWndDisplay = box;
  mm->Command("play");
  mm->Command("close");
  mm->Command("open");
  mm->Command("play");
  // Opening a pipe that nobody writes to waits for ever: any bound tells.
  EXPECT_LT(Clock::now() - start, 5s) << "a command waited for a file";
  EXPECT_EQ(media_->OpenSounds(), 0u);
  // The rest of the sound goes on.
  media_->mciExecute("play " + Tone(dir_ / "tone.wav", 440));
  EXPECT_EQ(media_->OpenSounds(), 1u);
  EXPECT_TRUE(WaitFor([&] { return ToneLevel(Listen(0.1), 440) > 0.2; }, 5s));
  EXPECT_FALSE(box->HasFrame());
  // No worker is left waiting on a pipe at the end of the program either.
  mm.reset();
  media_.reset();
  EXPECT_TRUE(workers->WaitIdle(10s)) << "a worker still waits for a file";
}

TEST_F(HostileMedia, SoundsWithImpossibleRatesAreSilenceAndTheLimitsThemselvesPlay) {
  StartMedia();
  struct Case {
    std::uint32_t rate;
    bool plays;
  };
  for (const Case& c : {Case{1, false}, Case{3999, false}, Case{4000, true}, Case{384000, true},
                        Case{384001, false}, Case{33598532, false}}) {
    const auto file = dir_ / ("rate" + std::to_string(c.rate) + ".wav");
    WriteWaveClaiming(file, c.rate, 48000);
    media_->mciExecute("play " + file.string());
    EXPECT_EQ(media_->OpenSounds(), c.plays ? 1u : 0u) << c.rate << " Hz";
    media_->mciExecute("close " + file.string());
  }
}

TEST_F(HostileMedia, BareNamesMissingHereArePlayedFromTheProgramFolder) {
  const auto elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere);
  StartMedia(media_test::MediaDir().string());
  const std::size_t from = DiskSampleCount(disk_);
  media_->mciExecute("play music.mp3");
  EXPECT_EQ(media_->OpenSounds(), 1u);
  EXPECT_TRUE(WaitFor([&] { return Peak(DiskSamples(disk_, from)) > 1000; }, 5s)) << "the music is not heard";
  media_->mciExecute("close music.mp3");
  EXPECT_EQ(media_->OpenSounds(), 0u);
}

TEST_F(HostileMedia, AFileInTheCurrentDirectoryComesBeforeTheProgramFolder) {
  const auto program = dir_ / "program";
  const auto here = dir_ / "here";
  fs::create_directories(program);
  fs::create_directories(here);
  Tone(program / "voice.wav", 440);
  Tone(here / "voice.wav", 1500);
  Tone(program / "other.wav", 700);
  ASSERT_EQ(mkfifo((here / "other.wav").c_str(), 0600), 0);
  fs::current_path(here);
  StartMedia(program.string());
  media_->mciExecute("play voice.wav");
  EXPECT_EQ(media_->OpenSounds(), 1u);
  EXPECT_TRUE(WaitFor([&] { return ToneLevel(Listen(0.1), 1500) > 0.2; }, 5s));
  EXPECT_LT(ToneLevel(Listen(0.3), 440), 0.02);
  media_->mciExecute("close voice.wav");
  // A broken file of that name here is that sound: silence, no substitute.
  media_->mciExecute("play other.wav");
  EXPECT_EQ(media_->OpenSounds(), 0u);
  // A name with a folder in it is never looked up elsewhere.
  media_->mciExecute("play ./missing/voice.wav");
  EXPECT_EQ(media_->OpenSounds(), 0u);
}

TEST_F(HostileMedia, WithoutAProgramFolderAMissingBareNameIsSilence) {
  fs::current_path(dir_);
  StartMedia();
  media_->mciExecute("play music.mp3");
  EXPECT_EQ(media_->OpenSounds(), 0u);
}

// A worker held up in the kernel (here: reading a pipe nobody writes to) is
// waited for only as long as asked, and ends on its own once it can.
TEST(MediaWorkersTest, AWorkerThatCannotEndIsLeftBehindAndEndsLater) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto workers = std::make_shared<media::MediaWorkers>();
  const int read_end = fds[0];
  ASSERT_TRUE(workers->Start([read_end] {
    char byte;
    [[maybe_unused]] const auto got = read(read_end, &byte, 1);
  }));
  const auto start = Clock::now();
  EXPECT_FALSE(workers->WaitIdle(50ms));
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(workers->Live(), 1u);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(workers->WaitIdle(10s));
  EXPECT_EQ(workers->Live(), 0u);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
