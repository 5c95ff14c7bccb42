// Tests of the store of decoded short sounds.
#include "media/KeptSounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"

namespace {

using media::KeptSounds;

// Each test gets its own empty folder and a fresh store, so no kept sound or file carries over
// from one test to the next.
class KeptSoundsTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = media_test::FreshDir("kept-sounds"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `bytes` into the file `name`; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    // The temporary stream is flushed and closed at the end of this statement, so the new bytes
    // are on disk before the caller takes a stamp of the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
  KeptSounds kept_;
};

TEST_F(KeptSoundsTest, ASoundIsFoundOnlyWhileItsFileStaysAsItWas) {
  const std::string path = Write("shot.wav", "first");
  const auto stamp = KeptSounds::StampOf(path);
  ASSERT_TRUE(stamp);
  kept_.Keep(path, *stamp, {0.5f, -0.5f});
  // A stamp taken again from the unchanged file must match the first one, or nothing kept could
  // ever be found again.
  ASSERT_TRUE(kept_.Find(path, *KeptSounds::StampOf(path)));
  EXPECT_EQ(*kept_.Find(path, *stamp), (std::vector<float>{0.5f, -0.5f}));
  EXPECT_FALSE(kept_.Find((dir_ / "other.wav").string(), *stamp)) << "another path";

  Write("shot.wav", "second");
  // The same path now holds other bytes, and the stale entry must not be returned for it.
  EXPECT_FALSE(kept_.Find(path, *KeptSounds::StampOf(path))) << "a rewritten file";
  std::filesystem::remove(path);
  Write("shot.wav", "first");
  // The bytes and the name are the same as when the sound was kept, yet removing the file and
  // making it anew must be enough to miss.
  EXPECT_FALSE(kept_.Find(path, *KeptSounds::StampOf(path))) << "a file made anew";

  EXPECT_FALSE(KeptSounds::StampOf(dir_.string())) << "a folder is no sound file";
  EXPECT_FALSE(KeptSounds::StampOf((dir_ / "missing.wav").string()));
}

TEST_F(KeptSoundsTest, TheSoundKeptLongestAgoMakesRoomAndALongOneIsNotKept) {
  // Integer division makes four such sounds fill the store at most exactly; the fifth pushes the
  // total past kMaxSamples, so the first one kept must go.
  const std::size_t quarter = KeptSounds::kMaxSamples / 4;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(Write("sound" + std::to_string(i) + ".wav", std::to_string(i)));
    kept_.Keep(paths.back(), *KeptSounds::StampOf(paths.back()), std::vector<float>(quarter, 0.1f * static_cast<float>(i)));
  }
  EXPECT_FALSE(kept_.Find(paths[0], *KeptSounds::StampOf(paths[0])));
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(kept_.Find(paths[i], *KeptSounds::StampOf(paths[i]))) << i;

  const std::string long_one = Write("long.wav", "long");
  // kMaxSamples + 1 samples is more than the whole store holds on its own; it is refused rather
  // than driving the other sounds out to make room.
  kept_.Keep(long_one, *KeptSounds::StampOf(long_one), std::vector<float>(KeptSounds::kMaxSamples + 1));
  EXPECT_FALSE(kept_.Find(long_one, *KeptSounds::StampOf(long_one)));
  EXPECT_TRUE(kept_.Find(paths[1], *KeptSounds::StampOf(paths[1]))) << "a sound too long to keep drove none out";
}

}  // namespace
