// What mixing costs the sound device's thread: one device period (1024
// frames, 23 ms of sound) mixed from several voices through the limiter, and
// the limiter alone. The share of a core is the time per period over the
// period's length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/AudioMixer.h"

namespace {

constexpr std::size_t kPeriod = 1024;  // frames the device asks for at a time
constexpr double kPeriodSeconds = static_cast<double>(kPeriod) / 44100.0;

// A loud stereo tone: the limiter has work to do whenever voices meet.
std::vector<float> Tone(double hertz, std::size_t frames) {
  std::vector<float> samples(frames * 2);
  for (std::size_t i = 0; i < frames; ++i)
    samples[2 * i] = samples[2 * i + 1] =
        static_cast<float>(0.7 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 44100.0));
  return samples;
}

void ReportShare(benchmark::State& state) {
  // A rate of periods per second, inverted: seconds per period, scaled.
  state.counters["core_share_percent"] = benchmark::Counter(
      kPeriodSeconds / 100.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Music, a video's sound and effects: state.range(0) voices, each fed one
// period per period as its producer thread would.
void BM_MixPeriod(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // the arithmetic only, no device
  media::AudioMixer mixer;
  std::vector<std::shared_ptr<media::Voice>> voices;
  std::vector<std::vector<float>> tones;
  for (int v = 0; v < state.range(0); ++v) {
    voices.push_back(std::make_shared<media::Voice>(4 * kPeriod));
    tones.push_back(Tone(110.0 * (v + 1), kPeriod));
    mixer.Add(voices.back());
  }
  std::vector<std::int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    for (std::size_t v = 0; v < voices.size(); ++v) voices[v]->Write(tones[v].data(), tones[v].size());
    mixer.Mix(out.data(), kPeriod);
    benchmark::DoNotOptimize(out.data());
  }
  ReportShare(state);
}
BENCHMARK(BM_MixPeriod)->Arg(1)->Arg(4)->Arg(8);

void BM_LimiterPeriod(benchmark::State& state) {
  media::Limiter limiter;
  const std::vector<float> loud = Tone(220.0, kPeriod);
  std::vector<float> samples(loud.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < loud.size(); ++i) samples[i] = 2.0f * loud[i];
    limiter.Process(samples.data(), kPeriod);
    benchmark::DoNotOptimize(samples.data());
  }
  ReportShare(state);
}
BENCHMARK(BM_LimiterPeriod);

}  // namespace

BENCHMARK_MAIN();
