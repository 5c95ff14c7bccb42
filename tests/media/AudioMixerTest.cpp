// Tests of the mixer's arithmetic and of its voices, without a device.
#include "media/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cmath>
#include <cstdlib>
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
  // Mixes `frames` frames and returns them.
  std::vector<std::int16_t> Mix(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2, 123);
    mixer_.Mix(out.data(), frames);
    return out;
  }

  media_test::AudioDriver driver_{"no-such-driver"};
  AudioMixer mixer_;
};

constexpr std::size_t kDelay = media::Limiter::kLookahead;
const auto kTop = static_cast<std::int16_t>(std::lround(media::Limiter::kCeiling * 32767.0f));

TEST_F(Mixer, AddsVoicesUpAndHoldsLoudSumsUnderFullScale) {
  struct Case {
    std::vector<float> voices;
    std::int16_t expected;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{0.25f}, 8192},
      {{0.25f, 0.5f}, 24575},
      {{-0.5f, 0.25f}, -8192},
      {{0.75f, 0.75f}, kTop},
      {{-0.75f, -0.75f}, static_cast<std::int16_t>(-kTop)},
      {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, kTop},
  };
  for (const auto& c : cases) {
    for (float value : c.voices) mixer_.Add(ConstantVoice(value, 2 * (kDelay + 64)));
    // The mix comes out after the limiter's look-ahead.
    const auto out = Mix(kDelay + 64);
    for (std::size_t i = 2 * kDelay; i < out.size(); ++i)
      ASSERT_EQ(out[i], c.expected) << c.voices.size() << " voices, sample " << i;
    // Drain what is left and let the gain recover so the next case starts alone.
    Mix(kDelay + 44100);
  }
}

// The volume scales the mix after the limiter; a change glides over one
// period, after which the level holds; muted is silence, and unmuting brings
// back the level set before.
TEST_F(Mixer, VolumeAndMuteSetTheLevelOfTheWholeMix) {
  constexpr std::size_t kPeriod = 1024;
  auto voice = ConstantVoice(0.5f, 2 * 20 * kPeriod);
  mixer_.Add(voice);
  Mix(kDelay);  // the limiter's look-ahead: the voice arrives after it
  const struct {
    int volume;
    bool muted;
    std::int16_t level;
  } steps[] = {{100, false, 16384}, {50, false, 8192}, {0, false, 0}, {35, false, 5734},
               {35, true, 0},       {35, false, 5734}, {100, false, 16384}};
  std::int16_t previous = 16384;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "volume " << step.volume << (step.muted ? ", muted" : ""));
    mixer_.SetVolume(step.volume);
    mixer_.SetMuted(step.muted);
    EXPECT_EQ(mixer_.Muted(), step.muted);
    const auto glide = Mix(kPeriod);
    // Each sample lies between the old level and the new one, moving one way.
    for (std::size_t i = 2; i < glide.size(); ++i) {
      ASSERT_LE(std::abs(glide[i] - glide[i - 2]), std::abs(step.level - previous) / 512 + 2) << i;
      ASSERT_LE(std::min(previous, step.level), glide[i]);
      ASSERT_GE(std::max(previous, step.level), glide[i]);
    }
    EXPECT_EQ(glide.back(), step.level);
    for (std::int16_t sample : Mix(kPeriod)) ASSERT_EQ(sample, step.level);
    previous = step.level;
  }
  mixer_.SetVolume(250);  // out of range: held at full
  Mix(kPeriod);
  EXPECT_EQ(Mix(8).back(), 16384);
}

// While the game's clock is paused the device plays silence and every voice
// keeps its place; going on, the sound continues where it stood.
TEST(MixerOnAGameClock, HoldsEverySoundWhilePaused) {
  media_test::AudioDriver driver("no-such-driver");
  GameClock clock(GameClock::Source::kVirtual);
  AudioMixer mixer(&clock);
  auto voice = std::make_shared<Voice>(4096);
  std::vector<float> ramp(2 * 4096);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i / 2) / 8192.0f;
  voice->Write(ramp.data(), ramp.size());
  mixer.Add(voice);
  std::vector<std::int16_t> out(2 * 256);
  mixer.Mix(out.data(), 256);
  const std::size_t left = voice->Buffered();
  clock.Pause();
  for (int period = 0; period < 3; ++period) {
    std::fill(out.begin(), out.end(), std::int16_t{123});
    mixer.Mix(out.data(), 256);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
  }
  EXPECT_EQ(voice->Buffered(), left);
  clock.Resume();
  std::vector<std::int16_t> unpaused(2 * 256);
  mixer.Mix(unpaused.data(), 256);
  EXPECT_EQ(voice->Buffered(), left - 2 * 256);
  // The ramp goes on from where it stood: the first sample after the pause
  // follows the last one before it.
  const auto expected = static_cast<std::int16_t>(std::lround((256.0f - kDelay) / 8192.0f * 32767.0f));
  EXPECT_NEAR(unpaused[0], expected, 4);
}

// Paused, the device's thread sleeps instead of fetching silence a period at
// a time: nothing reaches the device until the game goes on, and the device
// still closes in the middle of a pause.
TEST(MixerOnAGameClock, TheDeviceSleepsWhilePausedAndClosesFromThePause) {
  using namespace std::chrono_literals;
  const auto dir = media_test::FreshDir("paused-device");
  const auto disk = dir / "mix.raw";
  media_test::AudioDriver driver("disk", disk);
  GameClock clock(GameClock::Source::kMonotonic);
  AudioMixer mixer(&clock);
  ASSERT_TRUE(mixer.HasDevice());
  // A sound goes on all along (its producer lags), so that the device does
  // not rest for silence.
  mixer.Add(std::make_shared<Voice>(1024));
  ASSERT_TRUE(media_test::WaitFor([&] { return media_test::DiskSampleCount(disk) > 0; }, 10s));

  clock.Pause();
  std::this_thread::sleep_for(100ms);  // a period already on its way is written
  const std::size_t paused_at = media_test::DiskSampleCount(disk);
  std::this_thread::sleep_for(400ms);
  // A device fed silence would have taken 0.4 s of it, 35280 samples.
  EXPECT_LE(media_test::DiskSampleCount(disk) - paused_at, std::size_t{2 * 1024 * 2});

  clock.Resume();
  EXPECT_TRUE(media_test::WaitFor([&] { return media_test::DiskSampleCount(disk) > paused_at + 44100; }, 10s))
      << "the device goes on with the game";
  clock.Pause();
  std::this_thread::sleep_for(50ms);
  mixer.CloseDevice();
  EXPECT_FALSE(mixer.HasDevice());
  std::filesystem::remove_all(dir);
}

// Once nothing has played for two seconds the device's thread sleeps until a
// voice comes: nothing reaches the device meanwhile, the voice is heard
// whole, and the device still closes from its rest.
TEST(MixerDevice, RestsInSilenceAndWakesForAVoice) {
  using namespace std::chrono_literals;
  const auto dir = media_test::FreshDir("resting-device");
  const auto disk = dir / "mix.raw";
  media_test::AudioDriver driver("disk", disk);
  AudioMixer mixer;
  ASSERT_TRUE(mixer.HasDevice());
  ASSERT_TRUE(media_test::WaitFor([&] { return mixer.Resting(); }, 10s));
  std::this_thread::sleep_for(100ms);  // the last period written
  const std::size_t rested_at = media_test::DiskSampleCount(disk);
  std::this_thread::sleep_for(400ms);
  // A device fed silence would have taken 0.4 s of it, 35280 samples.
  EXPECT_LE(media_test::DiskSampleCount(disk) - rested_at, std::size_t{2 * 1024 * 2});

  auto voice = ConstantVoice(0.25f, 2 * 4410);  // a tenth of a second
  voice->Finish();
  mixer.Add(voice);
  EXPECT_TRUE(media_test::WaitFor([&] { return media_test::DiskSampleCount(disk) > rested_at + 44100; }, 10s));
  const auto heard = media_test::DiskSamples(disk, rested_at);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), std::int16_t{8192}), 2 * 4410);

  ASSERT_TRUE(media_test::WaitFor([&] { return mixer.Resting(); }, 10s)) << "rests again once it played out";
  mixer.CloseDevice();
  EXPECT_FALSE(mixer.HasDevice());
  std::filesystem::remove_all(dir);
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
  const auto out = Mix(kDelay + 8);
  // The finished voice covers four frames, the waiting one two; the stopped one is silent.
  EXPECT_EQ(out[2 * kDelay - 1], 0);
  EXPECT_EQ(out[2 * kDelay], 20479);
  EXPECT_EQ(out[2 * kDelay + 4], 16384);
  EXPECT_EQ(out[2 * kDelay + 7], 16384);
  EXPECT_EQ(out[2 * kDelay + 8], 0);
  EXPECT_EQ(mixer_.VoiceCount(), 1u);
  EXPECT_TRUE(finished->Over());
  EXPECT_TRUE(stopped->Over());
  EXPECT_FALSE(waiting->Over());
}

TEST_F(Mixer, EveryGameSoundAtFullScaleAtOnceStaysUnderFullScale) {
  // Music, a video's sound, a sting, shots, reload, beep, explosion and a
  // voice line, each a full-scale tone of its own pitch, all at once.
  constexpr std::size_t kFrames = 44100;
  for (int v = 0; v < 10; ++v) {
    std::vector<float> tone(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i)
      tone[2 * i] = tone[2 * i + 1] =
          static_cast<float>(std::sin(2 * M_PI * (110.0 + 97.0 * v) * static_cast<double>(i) / 44100.0));
    auto voice = std::make_shared<Voice>(kFrames);
    voice->Write(tone.data(), tone.size());
    mixer_.Add(voice);
  }
  std::size_t top = 0;
  for (int block = 0; block < 44; ++block)
    for (std::int16_t sample : Mix(1024)) top = std::max<std::size_t>(top, std::abs(sample));
  EXPECT_LE(top, static_cast<std::size_t>(kTop));
  EXPECT_GT(top, static_cast<std::size_t>(kTop) * 9 / 10);
}

// Stereo frames of one level on both channels.
std::vector<float> SteadyFrames(std::size_t frames, float left, float right) {
  std::vector<float> samples(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[2 * i] = left;
    samples[2 * i + 1] = right;
  }
  return samples;
}

TEST(LimiterLevels, NeverPassesTheCeilingAndLeavesQuietSoundAlone) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    bool quiet;  // all under the ceiling: must come out unchanged
  };
  std::vector<float> spike = SteadyFrames(300, 0.1f, -0.1f);
  spike[2 * 150] = 3.0f;
  std::vector<float> square(2 * 4000);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 2 / 50) % 2 ? 1.6f : -1.6f;
  std::vector<float> burst = SteadyFrames(3000, 0.6f, 0.6f);
  for (std::size_t i = 2 * 1000; i < 2 * 1100; ++i) burst[i] = i % 4 < 2 ? 2.5f : -2.5f;
  std::vector<float> one_side = SteadyFrames(500, 0.2f, -1.4f);
  std::vector<float> sine(2 * 2000);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = 0.85f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i / 2) / 44100.0));
  const std::vector<Case> cases = {
      {"silence", SteadyFrames(200, 0.0f, 0.0f), true},
      {"quiet sine", sine, true},
      {"at the ceiling", SteadyFrames(200, media::Limiter::kCeiling, -media::Limiter::kCeiling), true},
      {"one loud sample", spike, false},
      {"loud square", square, false},
      {"burst over a steady level", burst, false},
      {"one loud channel", one_side, false},
      {"far over", SteadyFrames(200, 1000.0f, -1000.0f), false},
  };
  for (const auto& c : cases) {
    media::Limiter limiter;
    std::vector<float> out = c.samples;
    // In odd-sized blocks, as the device asks for them.
    for (std::size_t at = 0; at < out.size() / 2;) {
      const std::size_t n = std::min<std::size_t>(37, out.size() / 2 - at);
      limiter.Process(out.data() + 2 * at, n);
      at += n;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_LE(std::fabs(out[i]), media::Limiter::kCeiling) << c.name << ", sample " << i;
      const float in = i < 2 * kDelay ? 0.0f : c.samples[i - 2 * kDelay];
      if (c.quiet) {
        ASSERT_EQ(out[i], in) << c.name << ", sample " << i;
      }
      // Never turns a sample around or up.
      ASSERT_LE(std::fabs(out[i]), std::fabs(in)) << c.name << ", sample " << i;
      ASSERT_GE(out[i] * in, 0.0f) << c.name << ", sample " << i;
    }
  }
}

TEST(LimiterGain, FallsAsARampBeforeTheLoudPartAndRecoversAfterIt) {
  media::Limiter limiter;
  // Half a second at half scale, then a quarter second at twice full scale,
  // then half scale again.
  std::vector<float> samples = SteadyFrames(22050, 0.5f, 0.5f);
  const auto loud = SteadyFrames(11025, 2.0f, 2.0f);
  const auto after = SteadyFrames(44100, 0.5f, 0.5f);
  samples.insert(samples.end(), loud.begin(), loud.end());
  samples.insert(samples.end(), after.begin(), after.end());
  std::vector<float> gains;
  for (std::size_t f = 0; f < samples.size() / 2; ++f) {
    limiter.Process(samples.data() + 2 * f, 1);
    gains.push_back(limiter.Gain());
  }
  // The ramp starts kLookahead frames before the loud part leaves the delay
  // line, in steps no larger than the whole fall spread over the look-ahead.
  const float floor = media::Limiter::kCeiling / 2.0f;
  EXPECT_FLOAT_EQ(gains[22050 - 1], 1.0f);
  EXPECT_LT(gains[22050], 1.0f);
  EXPECT_NEAR(gains[22050 + kDelay - 1], floor, 1e-6);
  for (std::size_t f = 1; f < gains.size(); ++f)
    ASSERT_LE(gains[f - 1] - gains[f], (1.0f - floor) / kDelay + 1e-6f) << "frame " << f;
  // During the loud part the output sits at the ceiling.
  EXPECT_NEAR(samples[2 * (22050 + kDelay + 5000)], media::Limiter::kCeiling, 1e-6);
  // Back to unity within half a second (five release times), rising gently.
  const std::size_t end_of_loud = 22050 + 11025 + kDelay;
  EXPECT_LT(gains[end_of_loud + 441], 0.7f);
  EXPECT_GT(gains[end_of_loud + 22050], 0.99f);
  for (std::size_t f = end_of_loud; f < gains.size(); ++f) ASSERT_GE(gains[f], gains[f - 1] - 1e-6f);
}

TEST(LimiterBlocks, TheSoundDoesNotDependOnTheBlocksItComesIn) {
  // Quiet sound, a loud burst, then long enough under the ceiling for the
  // gain to rise back as far as it goes, and another burst: the limiter takes
  // a short cut through quiet blocks once it has let go, which must give the
  // very samples its frame-by-frame way gives.
  std::vector<float> samples;
  const auto add = [&samples](std::size_t frames, float level, std::size_t period) {
    for (std::size_t f = 0; f < frames; ++f) {
      const double turns = static_cast<double>(f) / static_cast<double>(period);
      const float sample = level * static_cast<float>(std::sin(2 * M_PI * turns));
      samples.push_back(sample);
      samples.push_back(-sample);
    }
  };
  add(20000, 0.5f, 100);
  add(4410, 2.0f, 80);
  add(80000, 0.7f, 90);
  add(300, 1.5f, 60);
  add(90000, 0.3f, 110);
  const auto limited = [&samples](std::size_t block) {
    media::Limiter limiter;
    std::vector<float> out = samples;
    for (std::size_t at = 0; at < out.size() / 2; at += block)
      limiter.Process(out.data() + 2 * at, std::min(block, out.size() / 2 - at));
    return out;
  };
  const std::vector<float> whole = limited(samples.size() / 2);  // one block: frame by frame throughout
  for (const std::size_t block : {1u, 37u, 1024u, 4096u}) {
    const std::vector<float> out = limited(block);
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], whole[i]) << "blocks of " << block << ", sample " << i;
  }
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

// A replay watched faster or slower: the voices play `rate` frames for each
// frame of the device, so a voice lasts 1 / rate as long; a rising ramp
// stays a rising ramp (stretched or squeezed, never out of order); above
// twice the speed the voices play on silently.
TEST(MixerAtARate, VoicesLastOneOverTheRateAndAreSilentAboveTwice) {
  const struct {
    double rate;
    std::size_t device_frames;  // what a voice of 4096 frames lasts
    bool heard;
  } cases[] = {{0.25, 16384, true}, {0.5, 8192, true}, {2, 2048, true}, {4, 1024, false}, {8, 512, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate);
    media_test::AudioDriver driver{"no-such-driver"};
    AudioMixer mixer;
    mixer.SetRate(c.rate);
    constexpr std::size_t kFrames = 4096;
    auto ramp = std::make_shared<Voice>(kFrames);
    std::vector<float> samples(2 * kFrames);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * static_cast<float>(i / 2) / kFrames;
    ramp->Write(samples.data(), samples.size());
    ramp->Finish();
    mixer.Add(ramp);
    // The mix comes out after the limiter's look-ahead; the voice's last
    // frames are taken in the second period.
    std::vector<std::int16_t> out((kDelay + c.device_frames) * 2);
    mixer.Mix(out.data(), c.device_frames - 8);
    EXPECT_FALSE(ramp->Over()) << "some of the voice is left";
    mixer.Mix(out.data() + (c.device_frames - 8) * 2, kDelay + 8);
    EXPECT_TRUE(ramp->Over());
    std::int16_t top = 0;
    for (std::size_t i = 2 * kDelay + 2; i < out.size() - 16; i += 2) {
      ASSERT_GE(out[i], out[i - 2]) << i;
      top = std::max(top, out[i]);
    }
    EXPECT_EQ(top > 8000, c.heard) << top;
  }
}
