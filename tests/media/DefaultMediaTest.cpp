// Tests that the build generated every media file the game names, of the
// kind, size and length the screens expect, levelled so that the game's
// sounds leave headroom for each other, and that the music fills its scenes.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/AudioFile.h"
#include "media/MediaInput.h"

namespace {

struct Expected {
  const char* path;
  const char* audio_codec;  // nullptr: any
  const char* video_codec;  // nullptr: no picture
  int width;
  int height;
  double min_seconds;
  double max_seconds;
};

struct Found {
  std::string audio_codec;
  std::string video_codec;
  int width = 0;
  int height = 0;
  double seconds = 0;
};

bool Probe(const std::string& path, Found& found) {
  std::atomic<bool> stop{false};
  media::FormatPtr input = media::OpenInput(path, stop);
  if (!input) return false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* codec = input->streams[i]->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO) found.audio_codec = avcodec_get_name(codec->codec_id);
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      found.video_codec = avcodec_get_name(codec->codec_id);
      found.width = codec->width;
      found.height = codec->height;
    }
  }
  found.seconds = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
  return true;
}

TEST(DefaultMedia, EveryFileTheGameNamesIsThere) {
  const std::vector<Expected> files = {
      {"logo.mp3", "mp3", nullptr, 0, 0, 180, 300},
      {"music.mp3", "mp3", nullptr, 0, 0, 345, 600},
      {"perez.mp3", "mp3", nullptr, 0, 0, 0.3, 3},
      {"bah.mp3", "mp3", nullptr, 0, 0, 1, 5},
      {"verti.mp3", "mp3", nullptr, 0, 0, 3, 15},
      {"beep.wav", "pcm_s16le", nullptr, 0, 0, 0.2, 2},
      {"omg.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"ohman.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"fu.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"oi.wav", "pcm_s16le", nullptr, 0, 0, 0.2, 3},
      {"music/gun.wav", "pcm_s16le", nullptr, 0, 0, 0.1, 1},
      {"Video/first.wmv", "wmav2", "wmv2", 1008, 496, 17, 20},
      {"Video/logo.wmv", "wmav2", "wmv2", 1008, 488, 18.5, 19.5},
      {"Video/Waves/Wave1.wmv", "wmav2", "wmv2", 312, 192, 3.5, 5},
      {"Video/Waves/Wave2.wmv", "wmav2", "wmv2", 312, 192, 3.5, 5},
      {"Video/Waves/Wave3.wmv", "wmav2", "wmv2", 312, 192, 3.5, 5},
      {"Video/Waves/Wave4.wmv", "wmav2", "wmv2", 312, 192, 3.5, 5},
      {"Video/Waves/Wave5.wmv", "wmav2", "wmv2", 312, 192, 3.5, 5},
      {"Video/dead.wmv", "wmav2", "wmv2", 968, 520, 5, 15},
      {"Video/end.wmv", "wmav2", "wmv2", 968, 520, 5, 15},
  };
  for (const auto& expected : files) {
    Found found;
    ASSERT_TRUE(Probe((media_test::MediaDir() / expected.path).string(), found)) << expected.path;
    EXPECT_EQ(found.audio_codec, expected.audio_codec) << expected.path;
    EXPECT_EQ(found.video_codec, expected.video_codec ? expected.video_codec : "") << expected.path;
    EXPECT_EQ(found.width, expected.width) << expected.path;
    EXPECT_EQ(found.height, expected.height) << expected.path;
    EXPECT_GE(found.seconds, expected.min_seconds) << expected.path;
    EXPECT_LE(found.seconds, expected.max_seconds) << expected.path;
  }
}

struct Level {
  double peak_dbfs = -200;
  double rms_dbfs = -200;
};

// The peak and the average level of a sound as the game decodes it.
bool Measure(const std::string& path, Level& level) {
  std::atomic<bool> stop{false};
  auto file = media::AudioFile::Open(path, stop);
  if (!file) return false;
  std::vector<float> samples;
  double peak = 0, squares = 0;
  std::size_t count = 0;
  while (file->DecodeMore(samples)) {
    for (float sample : samples) {
      peak = std::max(peak, static_cast<double>(std::fabs(sample)));
      squares += static_cast<double>(sample) * sample;
    }
    count += samples.size();
    samples.clear();
  }
  if (count == 0) return false;
  level.peak_dbfs = 20 * std::log10(std::max(peak, 1e-10));
  level.rms_dbfs = 10 * std::log10(std::max(squares / static_cast<double>(count), 1e-20));
  return true;
}

TEST(DefaultMedia, SoundsAreLevelledWithHeadroom) {
  struct Case {
    const char* path;
    double max_peak_dbfs;
    double min_rms_dbfs;  // not so quiet that it is lost
    double max_rms_dbfs;  // not so loud that it drowns the rest
  };
  // Music and voice lines at one loudness with peaks under -2 dBFS; effects
  // and the videos' sound with peaks under -3 dBFS. (The limits leave a
  // little room for what MP3 and WMA decoding add to a peak.) The two tunes'
  // loudness comes out at about -20 dBFS here; a tune 3 dB off it fails.
  const std::vector<Case> cases = {
      {"music.mp3", -1.8, -23, -17},  {"logo.mp3", -1.8, -23, -17},   {"omg.wav", -1.9, -30, -14},
      {"ohman.wav", -1.9, -30, -14},  {"fu.wav", -1.9, -30, -14},     {"oi.wav", -1.9, -30, -14},
      {"music/gun.wav", -2.9, -40, -12}, {"perez.mp3", -2.8, -45, -12}, {"bah.mp3", -2.8, -35, -10},
      {"verti.mp3", -2.8, -35, -10},  {"beep.wav", -2.9, -40, -12},   {"Video/first.wmv", -2.8, -40, -12},
      {"Video/Waves/Wave1.wmv", -2.8, -35, -10}, {"Video/dead.wmv", -2.8, -40, -12},
      {"Video/end.wmv", -2.8, -40, -12},
  };
  for (const auto& c : cases) {
    Level level;
    ASSERT_TRUE(Measure((media_test::MediaDir() / c.path).string(), level)) << c.path;
    EXPECT_LE(level.peak_dbfs, c.max_peak_dbfs) << c.path;
    EXPECT_GE(level.rms_dbfs, c.min_rms_dbfs) << c.path;
    EXPECT_LE(level.rms_dbfs, c.max_rms_dbfs) << c.path;
  }
}

// The level of each quarter second of a sound as the game decodes it, in
// dBFS (the last one may be shorter).
std::vector<double> QuarterSecondLevels(const std::string& path) {
  std::vector<double> levels;
  std::atomic<bool> stop{false};
  auto file = media::AudioFile::Open(path, stop);
  if (!file) return levels;
  constexpr std::size_t kWindow = media::kMixRate / 4 * media::kMixChannels;
  auto decibels = [](double squares, std::size_t count) {
    return 10 * std::log10(std::max(squares / static_cast<double>(count), 1e-20));
  };
  std::vector<float> samples;
  double squares = 0;
  std::size_t count = 0;
  while (file->DecodeMore(samples)) {
    for (float sample : samples) {
      squares += static_cast<double>(sample) * sample;
      if (++count == kWindow) {
        levels.push_back(decibels(squares, count));
        squares = 0;
        count = 0;
      }
    }
    samples.clear();
  }
  if (count > 0) levels.push_back(decibels(squares, count));
  return levels;
}

double SecondsOfQuarters(std::size_t quarters) { return static_cast<double>(quarters) / 4; }

// The battle music plays from the battle's start and must outlast the longest
// battle (about 330 s); the menu music is played once when the menu opens.
// Each sounds all the way through its scene and then ends as music does, dying
// away, not stopping short and not padded out with silence.
TEST(DefaultMedia, MusicFillsItsSceneAndDiesAwayAtTheEnd) {
  struct Case {
    const char* path;
    double scene_seconds;
  };
  constexpr double kSilence = -50;  // dBFS; the quietest passages are about -28
  for (const Case& c : {Case{"music.mp3", 345}, Case{"logo.mp3", 180}}) {
    const std::vector<double> levels = QuarterSecondLevels((media_test::MediaDir() / c.path).string());
    const auto scene_windows = static_cast<std::size_t>(c.scene_seconds * 4);
    ASSERT_GT(levels.size(), scene_windows + 4) << c.path << " lasts " << SecondsOfQuarters(levels.size()) << " s";
    for (std::size_t i = 0; i < scene_windows; ++i) {
      ASSERT_GT(levels[i], kSilence) << c.path << " is silent at " << SecondsOfQuarters(i) << " s";
    }
    double power = 0;
    for (double level : levels) power += std::pow(10.0, level / 10);
    const double piece = 10 * std::log10(power / static_cast<double>(levels.size()));
    const double last_half_second = std::max(levels[levels.size() - 1], levels[levels.size() - 2]);
    EXPECT_LT(last_half_second, piece - 20) << c.path << " stops at full level";
    // No cliff on the way down: a stretch of silence after a cut would pass
    // the check above.
    for (std::size_t i = levels.size() - 40; i + 1 < levels.size(); ++i) {
      if (levels[i] > kSilence) {
        EXPECT_GT(levels[i + 1], levels[i] - 20)
            << c.path << " drops to silence at " << SecondsOfQuarters(i + 1) << " s";
      }
    }
  }
}

}  // namespace
