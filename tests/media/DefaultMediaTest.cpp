// Tests that the build generated every media file the game names, of the
// kind, size and length the screens expect.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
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
      {"logo.mp3", "mp3", nullptr, 0, 0, 20, 120},
      {"music.mp3", "mp3", nullptr, 0, 0, 300, 600},
      {"perez.mp3", "mp3", nullptr, 0, 0, 0.3, 3},
      {"bah.mp3", "mp3", nullptr, 0, 0, 1, 5},
      {"verti.mp3", "mp3", nullptr, 0, 0, 3, 15},
      {"beep.wav", "pcm_s16le", nullptr, 0, 0, 0.2, 2},
      {"omg.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"ohman.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"fu.wav", "pcm_s16le", nullptr, 0, 0, 0.3, 3},
      {"oi.wav", "pcm_s16le", nullptr, 0, 0, 0.2, 3},
      {"music/gun.wav", "pcm_s16le", nullptr, 0, 0, 0.1, 1},
      {"Video/first.wmv", "wmav2", "wmv2", 1008, 496, 8, 17},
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

}  // namespace
