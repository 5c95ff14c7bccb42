// Tests of the mixer's arithmetic and of its voices, without a device.
#include "media/AudioMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MediaTestSupport.h"

namespace {

using media::AudioMixer;
using media::Voice;

std::shared_ptr<Voice> ConstantVoice(float value, std::size_t samples) {
  auto voice = std::make_shared<Voice>(samples);
  const std::vector<float> block(samples, value);
  voice->Write(block.data(), block.size());
  return voice;
}

class Mixer : public testing::Test {
 protected:
  media_test::AudioDriver driver_{"no-such-driver"};
  AudioMixer mixer_;
};

TEST_F(Mixer, AddsVoicesUpAndClipsTheSum) {
  struct Case {
    std::vector<float> voices;
    std::int16_t expected;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{0.25f}, 8192},
      {{0.25f, 0.5f}, 24575},
      {{-0.5f, 0.25f}, -8192},
      {{0.75f, 0.75f}, 32767},
      {{-0.75f, -0.75f}, -32767},
  };
  for (const auto& c : cases) {
    for (float value : c.voices) mixer_.Add(ConstantVoice(value, 64));
    std::vector<std::int16_t> out(16, 123);
    mixer_.Mix(out.data(), 8);
    for (auto sample : out) EXPECT_EQ(sample, c.expected) << c.voices.size() << " voices";
    // Drain what is left so the next case starts alone.
    std::vector<std::int16_t> rest(128);
    for (auto i = 0; i < 4; ++i) mixer_.Mix(rest.data(), 64);
  }
}

TEST_F(Mixer, VoicesLeaveWhenStoppedOrPlayedOut) {
  auto finished = ConstantVoice(0.5f, 8);
  finished->Finish();
  auto stopped = ConstantVoice(0.25f, 64);
  auto waiting = ConstantVoice(0.125f, 4);  // runs dry but may get more
  mixer_.Add(finished);
  mixer_.Add(stopped);
  mixer_.Add(waiting);
  stopped->Stop();
  std::vector<std::int16_t> out(16);
  mixer_.Mix(out.data(), 8);
  // The finished voice covers four frames, the waiting one two; the stopped one is silent.
  EXPECT_EQ(out[0], 20479);
  EXPECT_EQ(out[4], 16384);
  EXPECT_EQ(out[7], 16384);
  EXPECT_EQ(out[8], 0);
  EXPECT_EQ(mixer_.VoiceCount(), 1u);
  EXPECT_TRUE(finished->Over());
  EXPECT_TRUE(stopped->Over());
  EXPECT_FALSE(waiting->Over());
}

TEST(VoiceQueue, TakesWhatFitsAndKeepsOrderAcrossTheWrap) {
  Voice voice(4);  // eight samples
  const std::vector<float> first = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(voice.Write(first.data(), first.size()), 6u);
  std::vector<float> mix(4, 0.0f);
  EXPECT_EQ(voice.AddInto(mix.data(), 4), 4u);
  EXPECT_EQ(mix, (std::vector<float>{1, 2, 3, 4}));
  const std::vector<float> second = {7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(voice.Write(second.data(), second.size()), 6u);
  EXPECT_EQ(voice.Buffered(), 8u);
  std::vector<float> all(10, 0.0f);
  EXPECT_EQ(voice.AddInto(all.data(), 10), 8u);
  EXPECT_EQ(all, (std::vector<float>{5, 6, 7, 8, 9, 10, 11, 12, 0, 0}));
}

TEST_F(Mixer, HasNoDeviceWithoutAnAudioDriver) { EXPECT_FALSE(mixer_.HasDevice()); }

}  // namespace
