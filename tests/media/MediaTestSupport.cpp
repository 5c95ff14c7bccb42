// Helpers for the media tests.
#include "MediaTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>

#include <unistd.h>

namespace media_test {

// BRENNOK_MEDIA_DIR must be defined by the build; the path is returned as given.
std::filesystem::path MediaDir() { return BRENNOK_MEDIA_DIR; }

std::filesystem::path FreshDir(const std::string& name) {
  // The process id keeps builds that test side by side apart.
  const auto dir =
      std::filesystem::temp_directory_path() / ("brennok-media-test-" + name + "-" + std::to_string(getpid()));
  // Removing first clears whatever an earlier run with the same name and process id left behind,
  // so every test starts from an empty folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

AudioDriver::AudioDriver(const std::string& driver, const std::filesystem::path& disk_file) {
  // SDL reads these variables when its audio starts, so an AudioDriver must be made before the
  // media system opens the sound device.
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  if (!disk_file.empty()) {
    // The old output is removed so the disk driver's file starts empty and sample counts measure
    // only this test's mix.
    std::filesystem::remove(disk_file);
    setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
  }
}

AudioDriver::~AudioDriver() {
  // Both are unset so a later test without a driver of its own gets SDL's default choice.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

std::size_t DiskSampleCount(const std::filesystem::path& file) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file, error);
  // A missing file counts as no samples instead of throwing, so a wait can poll before the driver
  // has written anything.
  return error ? 0 : static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
}

std::vector<std::int16_t> DiskSamples(const std::filesystem::path& file, std::size_t from) {
  const std::size_t count = DiskSampleCount(file);
  if (count <= from) return {};
  std::vector<std::int16_t> samples(count - from);
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * sizeof(std::int16_t)));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  // Only what was actually read is kept, so a short read leaves no zero samples at the end.
  samples.resize(static_cast<std::size_t>(in.gcount()) / sizeof(std::int16_t));
  return samples;
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  // Widened to int before abs, since -32768 has no positive int16; such a sample gives a peak of
  // 32768.
  for (const auto sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  return peak;
}

double ToneLevel(const std::vector<std::int16_t>& samples, double frequency) {
  // The correlation of the left channel with a sine and a cosine of the tone.
  double sine = 0;
  double cosine = 0;
  // The mix is taken as two interleaved channels at 44100 frames a second; only even indices, the
  // left channel, are read, and an odd last sample is dropped.
  const std::size_t frames = samples.size() / 2;
  if (frames == 0) return 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0;
    const double value = samples[2 * i] / 32768.0;
    sine += value * std::sin(phase);
    cosine += value * std::cos(phase);
  }
  // For a sine of amplitude A, the two sums come to about A times frames over two together,
  // whatever its phase, so doubling and dividing by frames gives A back: a tone from
  // WriteToneWave, written at 0.3 of full scale, measures about 0.3.
  return 2 * std::hypot(sine, cosine) / static_cast<double>(frames);
}

void WriteToneWave(const std::filesystem::path& file, const std::vector<std::pair<double, double>>& tones) {
  std::vector<std::int16_t> samples;
  for (const auto& [frequency, seconds] : tones) {
    // For example {{440, 4}} gives 176400 samples, that is 352800 data bytes.
    const auto count = static_cast<std::size_t>(seconds * 44100);
    for (std::size_t i = 0; i < count; ++i) {
      const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0;
      samples.push_back(static_cast<std::int16_t>(std::lround(std::sin(phase) * 0.3 * 32767)));
    }
  }
  auto u32 = [](std::ofstream& out, std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  auto u16 = [](std::ofstream& out, std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size counts all that follows this field: the 36 remaining header bytes plus the data.
  u32(out, 36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);  // PCM
  u16(out, 1);  // mono
  u32(out, 44100);
  u32(out, 44100 * 2);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, data_bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), data_bytes);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // At the deadline the condition is checked once more, so one that became true during the last
    // 10 ms sleep still counts as met.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace media_test
