// Tests that broken media files of every kind mean silence or a black box:
// missing, empty, garbage, truncated, of the wrong kind, and a seeded batch
// of randomly damaged copies of the default media. The tests pass when
// nothing crashes, hangs or leaks (the sanitizer build checks the last), and
// check that what cannot be played shows and sounds as nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "media/MMControl.h"
#include "media/PlaybackMedia.h"
#include "platform/GameClock.h"
#include "platform/VideoSurface.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using media_test::WaitFor;

// Reads the first min(file size, limit) bytes, so with the default limit it reads the whole file;
// fs::file_size throws on a missing file, so every source media file must exist.
std::vector<char> ReadFile(const fs::path& file, std::size_t limit = SIZE_MAX) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes(std::min<std::size_t>(fs::file_size(file), limit));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Creates or truncates the file and writes the bytes as they are; an empty vector leaves an empty
// file.
void WriteFile(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One of three kinds of damage: bytes flipped here and there, the file cut
// short, or a stretch overwritten with noise.
std::vector<char> Damage(std::vector<char> bytes, std::mt19937& random) {
  // Every position drawn indexes a byte of the input, so the input must not be empty; the damaged
  // copy is built from this by-value copy, and the caller's bytes stay as they were.
  std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  // The generator picks one of the three kinds, so each kind turns up across the eight copies of a
  // file.
  switch (random() % 3) {
    case 0:
      // The forty positions may repeat and a byte may get its old value back, so up to forty bytes
      // change.
      for (int i = 0; i < 40; ++i) bytes[position(random)] = static_cast<char>(byte(random));
      break;
    case 1:
      // The cut lies in [0, size - 1], so at least one byte goes, and the copy may end up empty.
      bytes.resize(position(random));
      break;
    default: {
      const std::size_t start = position(random);
      // The stretch runs 1 to 4096 bytes and is clipped at the end of the file; for example, start
      // 100 and a draw of 5000 give 5000 % 4096 = 904, so end is 1005.
      const std::size_t end = std::min(bytes.size(), start + 1 + position(random) % 4096);
      for (std::size_t i = start; i < end; ++i) bytes[i] = static_cast<char>(byte(random));
    }
  }
  return bytes;
}

// Each test gets a fresh directory named after it, filled with broken files made from the default
// media and removed in TearDown.
class BrokenMedia : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = media_test::FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    const auto garbage = [] {
      // A fixed seed gives the same 20000 garbage bytes on every run.
      std::mt19937 random(7);
      std::vector<char> bytes(20000);
      for (auto& b : bytes) b = static_cast<char>(random());
      return bytes;
    }();
    const auto video = ReadFile(media_test::MediaDir() / "Video/Waves/Wave1.wmv");
    const auto wave = ReadFile(media_test::MediaDir() / "beep.wav");
    const auto mp3 = ReadFile(media_test::MediaDir() / "perez.mp3");
    // A zero-byte file and a directory, each with a video's name.
    std::ofstream(dir_ / "empty.wmv").close();
    fs::create_directories(dir_ / "folder.wmv");
    WriteFile(dir_ / "garbage.wmv", garbage);
    WriteFile(dir_ / "garbage.mp3", garbage);
    // Files cut off within their headers: 600, 30 and 3 bytes of real media.
    WriteFile(dir_ / "header.wmv", std::vector<char>(video.begin(), video.begin() + 600));
    WriteFile(dir_ / "header.wav", std::vector<char>(wave.begin(), wave.begin() + 30));
    WriteFile(dir_ / "header.mp3", std::vector<char>(mp3.begin(), mp3.begin() + 3));
    // Real media with the other kind's suffix.
    WriteFile(dir_ / "wave.wmv", wave);
    WriteFile(dir_ / "video.wav", video);
    std::ofstream(dir_ / "text.mp3") << "ID3 this is no sound";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  media_test::AudioDriver driver_{"dummy"};
  GameClock clock_{GameClock::Source::kMonotonic};
  // Members are built in declaration order, so clock_ exists before media_ takes it.
  media::PlaybackMedia media_{clock_};
};

TEST_F(BrokenMedia, UnplayableVideosLeaveTheBoxEmpty) {
  for (const char* name : {"missing.wmv", "empty.wmv", "folder.wmv", "garbage.wmv", "header.wmv", "wave.wmv"}) {
    auto box = std::make_shared<VideoSurface>();
    MMControl mm(media_, "Form1.MM");
    mm.FileName = (dir_ / name).string();
    mm.Command("open");
    mm.hWndDisplay = box;
    mm.Command("play");
    // This gives playback time to draw a frame if the file could give one.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(box->HasFrame()) << name;
    mm.Command("close");
  }
  // A wave file under a video's name only sounds, and ends.
  EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s));
}

// Each file goes through both sound paths; none may stay open or leave a voice playing.
TEST_F(BrokenMedia, UnplayableSoundsAreSilence) {
  for (const char* name : {"missing.mp3", "empty.wmv", "folder.wmv", "garbage.mp3", "header.wav", "header.mp3",
                           "text.mp3"}) {
    media_.mciExecute("play " + (dir_ / name).string());
    media_.sndPlaySoundA((dir_ / name).string(), 1);
  }
  EXPECT_EQ(media_.OpenSounds(), 0u);
  EXPECT_EQ(media_.PlayingVoices(), 0u);
  // A video under a wave's name plays its sound track.
  media_.mciExecute("play " + (dir_ / "video.wav").string());
  // After the seven unplayable files, only the renamed video opens a sound.
  EXPECT_EQ(media_.OpenSounds(), 1u);
}

TEST_F(BrokenMedia, RandomlyDamagedCopiesOfEveryKind) {
  // A fixed seed damages the copies the same way on every run, so a failure can be repeated.
  std::mt19937 random(20261213);
  struct Kind {
    const char* source;
    const char* suffix;
    std::size_t keep;  // only the head of long files, to stay quick
  };
  for (const Kind& kind : {Kind{"music.mp3", ".mp3", 300000}, Kind{"beep.wav", ".wav", SIZE_MAX},
                           Kind{"music/gun.wav", ".wav", SIZE_MAX}, Kind{"Video/Waves/Wave4.wmv", ".wmv", SIZE_MAX},
                           Kind{"Video/first.wmv", ".wmv", 400000}}) {
    const auto original = ReadFile(media_test::MediaDir() / kind.source, kind.keep);
    std::vector<std::unique_ptr<MMControl>> controls;
    std::vector<std::shared_ptr<VideoSurface>> boxes;
    // Eight copies per kind, each played at once through mciExecute and through its own control
    // and box, and copies 0 and 4 also through sndPlaySoundA.
    for (int copy = 0; copy < 8; ++copy) {
      const auto file = dir_ / ("damaged" + std::to_string(copy) + kind.suffix);
      WriteFile(file, Damage(original, random));
      media_.mciExecute("play " + file.string());
      if (copy % 4 == 0) media_.sndPlaySoundA(file.string(), 1);
      auto& mm = controls.emplace_back(std::make_unique<MMControl>(media_, "Form5.MM"));
      mm->FileName = file.string();
      mm->Command("open");
      mm->hWndDisplay = boxes.emplace_back(std::make_shared<VideoSurface>());
      mm->Command("play");
    }
    // All eight play together long enough for the decoders to reach the damage.
    std::this_thread::sleep_for(400ms);
    for (int copy = 0; copy < 8; ++copy) {
      const auto file = dir_ / ("damaged" + std::to_string(copy) + kind.suffix);
      media_.mciExecute("close " + file.string());
      controls[copy]->Command("close");
      EXPECT_FALSE(boxes[copy]->HasFrame()) << kind.source << " copy " << copy;
    }
    media_.sndPlaySoundA("", 1);
    EXPECT_EQ(media_.OpenSounds(), 0u) << kind.source;
    // Destroying the controls comes before the wait for every voice to finish.
    controls.clear();
    EXPECT_TRUE(WaitFor([&] { return media_.PlayingVoices() == 0; }, 5s)) << kind.source;
  }
}

}  // namespace
