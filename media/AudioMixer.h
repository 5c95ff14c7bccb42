// AudioMixer: the one sound device of the game and the voices it mixes.
//
// Every sound that plays (a music file, an effect, a voice line, a video's
// sound track) is a Voice: a short queue of stereo float samples at 44100 Hz
// that a producer thread keeps filled and the device's callback drains. The
// mixer adds the voices up in floating point and a limiter brings loud moments
// down smoothly, so the sum never reaches full scale and is never cut off (the
// media themselves are levelled when they are generated; the limiter is for
// the moments when several loud sounds meet). A voice stops at once when told
// to, and leaves the mixer when it is stopped or has played out everything
// after its producer marked it finished.
//
// When no sound device can be opened (no sound card, no audio driver), the
// mixer has no device: HasDevice() is false and producers decode nothing, so
// everything stays silent and nothing else changes.
//
// Media threads share the mixer with its owner and may hold it after the
// owner is gone. The owner closes the device itself (CloseDevice) on its own
// thread before it goes, so the device never plays on into the end of the
// program and SDL's sound is never shut down from a media thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/GameClock.h"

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
  std::size_t Capacity() const { return capacity_; }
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
  const std::size_t capacity_;  // samples
  std::unique_ptr<float[]> ring_;
  std::size_t read_ = 0;
  std::size_t size_ = 0;
  std::atomic<bool> finished_{false};
  std::atomic<bool> stopped_{false};
};

// Limiter: keeps interleaved stereo float samples at or below kCeiling.
//
// It looks kLookahead frames ahead (and so delays the sound by that much):
// the gain both channels share starts to fall before a loud peak arrives and
// has reached the level that peak needs by the time it plays, then rises back
// to unity over about kReleaseSeconds once the loud moment has passed. Sound
// below the ceiling passes unchanged, only delayed.
class Limiter {
 public:
  static constexpr float kCeiling = 0.8913f;  // -1 dBFS
  static constexpr std::size_t kLookahead = 64;  // frames, 1.5 ms
  static constexpr double kReleaseSeconds = 0.1;

  Limiter();

  // Replaces `frames` stereo frames of `samples` by the limited sound.
  void Process(float* samples, std::size_t frames);
  // The gain the last processed frame was played with.
  float Gain() const { return last_gain_; }

 private:
  static constexpr std::size_t kWindow = kLookahead + 1;

  // Whether any of `count` samples is above the ceiling.
  static bool Loud(const float* samples, std::size_t count);
  // Process() for frames under the ceiling once the limiter has let go.
  void PassQuiet(float* samples, std::size_t frames);
  // Puts one frame through the delay line, the frame leaving it at `gain`.
  void PassDelayed(float* frame, float gain);

  // The sound held back kLookahead frames (the delay line).
  std::vector<float> delayed_;
  // Sliding minimum of the needed gains over the last kLookahead + 1 frames:
  // a queue of (frame number, gain) with rising gains.
  std::vector<std::pair<std::uint64_t, float>> minimum_;
  std::size_t minimum_head_ = 0;
  std::size_t minimum_size_ = 0;
  // The released gains of the window and their running sum, for the average
  // that shapes the gain's fall.
  std::vector<float> released_;
  double released_sum_ = 0.0;
  float release_ = 1.0f;
  float release_step_;
  std::uint64_t frame_ = 0;
  float last_gain_ = 1.0f;
  // Frames in a row that needed no lowering and left the released gain as it
  // was: after a window of them, nothing in the limiter moves while the sound
  // stays under the ceiling.
  std::size_t quiet_frames_ = 0;
};

class AudioMixer {
 public:
  // Who drains the mix: the default sound device, or the mixer's owner
  // calling Mix() itself (writing the sound into a file, at its own pace).
  enum class Output { kDevice, kCaller };

  // With kDevice, opens the default sound device; without one the mixer
  // stays silent. While `clock` (if any) is paused every voice keeps its
  // place and the device's thread sleeps: the device is given nothing and
  // plays silence of its own, and the game costs no wake-ups for it. So it
  // does once no voice has played for two seconds, until one is added.
  // The mixer keeps a copy of the clock.
  // With kCaller no device is opened and HasDevice() is false.
  explicit AudioMixer(const GameClock* clock = nullptr, Output output = Output::kDevice);
  // Closes the device if no one did.
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  bool HasDevice() const { return device_.load() != 0; }
  // Closes the sound device: once it returns the device's callback has run
  // for the last time, and voices added later are never played. Only the
  // owner calls it, once, on the thread that made the mixer.
  void CloseDevice();

  // Starts mixing `voice` in (and wakes a resting device).
  void Add(std::shared_ptr<Voice> voice);
  // Whether the device's thread sleeps because no voice plays.
  bool Resting() const { return resting_.load(); }
  // Voices still mixed in, for the benchmarks and tests.
  std::size_t VoiceCount() const;

  // The level of everything the mixer plays: 0 to 100 percent of the mix's
  // amplitude; muted, silence. Any thread may set them; a change glides over
  // the next device period instead of clicking.
  void SetVolume(int percent);
  void SetMuted(bool muted);
  bool Muted() const { return muted_.load(); }
  // How fast the voices play: 1 as they are; 0.5 at half speed, an octave
  // lower; 2 twice as fast, an octave higher (a replay watched at that
  // speed). Above kLoudestRate they play on silently, so they keep their
  // place. kSlowestRate to kFastestRate; any thread may set it.
  static constexpr double kSlowestRate = 0.25, kLoudestRate = 2, kFastestRate = 8;
  void SetRate(double rate);

  // Fills `out` with `frames` stereo frames of the mix as 16-bit samples and
  // drops the voices that are over; silence while the clock is paused. The
  // mix passes the limiter first, so it reaches the output
  // Limiter::kLookahead frames later and never at full scale; the volume
  // applies after it. The device's callback calls it, or the owner of a
  // mixer without a device.
  void Mix(std::int16_t* out, std::size_t frames);

 private:
  static void Callback(void* mixer, std::uint8_t* stream, int bytes);
  // The next `frames` stereo frames of every voice, added up into `into`;
  // drops the voices that are over. Counts the frames mixed with no voice.
  void Gather(std::vector<float>& into, std::size_t frames);
  // The device's thread: sleeps while no voice has played for two seconds,
  // until a voice is added or the device closes.
  void RestWhileSilent();

  const std::optional<GameClock> clock_;
  std::atomic<std::uint32_t> device_{0};
  std::atomic<bool> closing_{false};  // lets the device's callback go from a pause or a rest
  bool audio_started_ = false;
  mutable std::mutex voices_mutex_;
  std::condition_variable voice_added_;
  std::vector<std::shared_ptr<Voice>> voices_;
  std::size_t silent_frames_ = 0;  // mixed in a row with no voice; under the lock
  std::atomic<bool> resting_{false};
  std::vector<float> mix_;
  std::vector<float> gathered_;  // the voices' frames before a rate other than 1 stretches them
  std::atomic<double> rate_{1.0};
  double rate_owed_ = 0;  // the part of a frame the voices owe the next period
  Limiter limiter_;
  std::atomic<int> volume_{100};
  std::atomic<bool> muted_{false};
  float gain_ = -1.0f;  // the gain the last mixed frame was played with; none yet
};

}  // namespace media
