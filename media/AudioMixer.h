// AudioMixer: the one sound device of the game and the voices it mixes.
//
// Every sound that plays (a music file, an effect, a voice line, a video's
// sound track) is a Voice: a short queue of stereo float samples at 44100 Hz
// that a producer thread keeps filled and the device's callback drains. The
// mixer adds the voices up and clips the sum. A voice stops at once when told
// to, and leaves the mixer when it is stopped or has played out everything
// after its producer marked it finished.
//
// When no sound device can be opened (no sound card, no audio driver), the
// mixer has no device: HasDevice() is false and producers decode nothing, so
// everything stays silent and nothing else changes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class Voice {
 public:
  // Holds at most `capacity_frames` stereo frames waiting to be played.
  explicit Voice(std::size_t capacity_frames);

  // Producer: appends what fits of `count` interleaved samples; returns how
  // many it took.
  std::size_t Write(const float* samples, std::size_t count);
  // Samples waiting to be played.
  std::size_t Buffered() const;
  std::size_t Capacity() const { return ring_.size(); }
  // Producer: no more samples will come; the voice ends when it has played out.
  void Finish() { finished_.store(true); }
  // Anyone: silences the voice at once.
  void Stop() { stopped_.store(true); }
  bool Stopped() const { return stopped_.load(); }
  // Played out or stopped: the mixer drops it.
  bool Over() const;

  // Mixer: adds up to `count` samples into `mix`; returns how many it added.
  std::size_t AddInto(float* mix, std::size_t count);

 private:
  mutable std::mutex mutex_;
  std::vector<float> ring_;
  std::size_t read_ = 0;
  std::size_t size_ = 0;
  std::atomic<bool> finished_{false};
  std::atomic<bool> stopped_{false};
};

class AudioMixer {
 public:
  // Opens the default sound device; without one the mixer stays silent.
  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  bool HasDevice() const { return device_ != 0; }

  // Starts mixing `voice` in.
  void Add(std::shared_ptr<Voice> voice);
  // Voices still mixed in, for the benchmarks and tests.
  std::size_t VoiceCount() const;

  // Fills `out` with `frames` stereo frames of the mix as 16-bit samples and
  // drops the voices that are over. The device's callback calls it.
  void Mix(std::int16_t* out, std::size_t frames);

 private:
  static void Callback(void* mixer, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool audio_started_ = false;
  mutable std::mutex voices_mutex_;
  std::vector<std::shared_ptr<Voice>> voices_;
  std::vector<float> mix_;
};

}  // namespace media
