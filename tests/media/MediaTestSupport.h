// Helpers for the media tests: the default media, an audio driver per test,
// reading what the disk audio driver wrote, tone files and polling.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace media_test {

// The program folder of the build, holding the default media.
std::filesystem::path MediaDir();

// A fresh empty folder of this process under the system's temporary folder.
std::filesystem::path FreshDir(const std::string& name);

// Chooses SDL's audio driver for the media systems created while it lives:
// "disk" writes the mix to `disk_file`, "dummy" plays into nothing, and an
// unknown name means there is no sound device at all.
class AudioDriver {
 public:
  AudioDriver(const std::string& driver, const std::filesystem::path& disk_file = {});
  ~AudioDriver();
};

// The 16-bit stereo samples the disk driver has written so far, from `from`
// (a sample index) on.
std::vector<std::int16_t> DiskSamples(const std::filesystem::path& file, std::size_t from = 0);
std::size_t DiskSampleCount(const std::filesystem::path& file);

// The largest absolute sample value.
int Peak(const std::vector<std::int16_t>& samples);

// How strongly the left channel of `samples` holds a tone of `frequency` Hz,
// as its amplitude (0 to about 1).
double ToneLevel(const std::vector<std::int16_t>& samples, double frequency);

// Writes a 16-bit mono wave file at 44100 Hz of tones one after another:
// each pair is a frequency and its length in seconds.
void WriteToneWave(const std::filesystem::path& file, const std::vector<std::pair<double, double>>& tones);

// Polls `done` every 10 ms until it holds or `limit` has passed; returns done().
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace media_test
