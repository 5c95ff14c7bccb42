// AudioMixer: mixes the playing voices into the SDL sound device.
#include "media/AudioMixer.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

#include "media/MediaInput.h"
#include "platform/DeveloperLog.h"

namespace media {

namespace {

// ALSA prints its complaints about a missing sound card straight to the
// terminal; the game keeps quiet instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The device rests after two seconds of silence: by then the limiter has long
// let go of the last loud moment, and the pauses between sounds that follow
// closely cost no sleep and wake-up.
constexpr std::size_t kRestAfterFrames = kMixRate * 2;

// A mixed sample (at most full scale) as a 16-bit one, rounded half away
// from zero as lround does, in steps the compiler does for many samples at
// once: the whole part, then one up or down for a remainder of a half or more.
std::int16_t ToSample(float value) {
  const auto whole = static_cast<int>(value);
  const float rest = value - static_cast<float>(whole);
  return static_cast<std::int16_t>(whole + (rest >= 0.5f) - (rest <= -0.5f));
}

}  // namespace

// The ring is left as the allocator gives it: only samples written are read,
// and a video's three seconds of sound (a megabyte) are not cleared first.
Voice::Voice(std::size_t capacity_frames)
    : capacity_(std::max<std::size_t>(capacity_frames, 1) * kMixChannels),
      ring_(std::make_unique_for_overwrite<float[]>(capacity_)) {}

std::size_t Voice::Write(const float* samples, std::size_t count) {
  std::lock_guard lock(mutex_);
  const std::size_t taken = std::min(count, capacity_ - size_);
  // Up to the ring's end, then on from its start.
  const std::size_t write = (read_ + size_) % capacity_;
  const std::size_t first = std::min(taken, capacity_ - write);
  std::copy_n(samples, first, ring_.get() + write);
  std::copy_n(samples + first, taken - first, ring_.get());
  size_ += taken;
  return taken;
}

std::size_t Voice::Buffered() const {
  std::lock_guard lock(mutex_);
  return size_;
}

bool Voice::Over() const { return stopped_.load() || (finished_.load() && Buffered() == 0); }

std::size_t Voice::AddInto(float* mix, std::size_t count) {
  if (stopped_.load()) return 0;
  std::lock_guard lock(mutex_);
  const std::size_t taken = std::min(count, size_);
  const std::size_t first = std::min(taken, capacity_ - read_);
  for (std::size_t i = 0; i < first; ++i) mix[i] += ring_[read_ + i];
  for (std::size_t i = first; i < taken; ++i) mix[i] += ring_[i - first];
  read_ = (read_ + taken) % capacity_;
  size_ -= taken;
  return taken;
}

Limiter::Limiter()
    : delayed_(kLookahead * kMixChannels, 0.0f),
      minimum_(kLookahead + 1),
      released_(kLookahead, 1.0f),
      released_sum_(static_cast<double>(kLookahead)),
      release_step_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * kMixRate)))) {}

void Limiter::Process(float* samples, std::size_t frames) {
  static_assert(kMixChannels == 2);
  if (quiet_frames_ >= kWindow && !Loud(samples, frames * 2)) {
    PassQuiet(samples, frames);
    return;
  }
  for (std::size_t f = 0; f < frames; ++f, ++frame_) {
    float* frame = samples + f * 2;
    // The gain this frame needs to stay under the ceiling.
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
    // The smallest gain any frame from the one leaving the delay line now up
    // to this one needs: the frame kLookahead + 1 back leaves the window,
    // this one enters it.
    if (minimum_size_ > 0 && minimum_[minimum_head_].first + kWindow <= frame_) {
      minimum_head_ = (minimum_head_ + 1) % kWindow;
      --minimum_size_;
    }
    while (minimum_size_ > 0 && minimum_[(minimum_head_ + minimum_size_ - 1) % kWindow].second >= needed)
      --minimum_size_;
    minimum_[(minimum_head_ + minimum_size_) % kWindow] = {frame_, needed};
    ++minimum_size_;
    const float held = minimum_[minimum_head_].second;
    // Falls at once to the held gain, rises slowly back (until a step is
    // too small to move a float).
    const float before = release_;
    release_ = held < release_ ? held : release_ + (held - release_) * release_step_;
    // Counted without a branch: loud sound turns it either way at random.
    const bool quiet = (needed == 1.0f) & (release_ == before);
    quiet_frames_ = (quiet_frames_ + 1) * static_cast<std::size_t>(quiet);
    // Averaging the last kLookahead released gains turns the fall into a ramp
    // over the look-ahead; each of them is at most what the frame leaving the
    // delay line needs (its window held that frame), so the average is too.
    const std::size_t slot = frame_ % kLookahead;
    released_sum_ += static_cast<double>(release_) - released_[slot];
    released_[slot] = release_;
    const auto gain = static_cast<float>(released_sum_ / static_cast<double>(kLookahead));
    last_gain_ = gain;
    PassDelayed(frame, gain);
  }
}

void Limiter::PassDelayed(float* frame, float gain) {
  // The frame kLookahead back leaves the delay line with `gain`, and `frame`
  // takes its place; the clamp only guards against rounding.
  float* delayed = delayed_.data() + (frame_ % kLookahead) * 2;
  for (int c = 0; c < 2; ++c) {
    const float in = frame[c];
    frame[c] = std::clamp(delayed[c] * gain, -kCeiling, kCeiling);
    delayed[c] = in;
  }
}

bool Limiter::Loud(const float* samples, std::size_t count) {
  bool loud = false;
  for (std::size_t i = 0; i < count; ++i) loud |= std::fabs(samples[i]) > kCeiling;
  return loud;
}

void Limiter::PassQuiet(float* samples, std::size_t frames) {
  // What the frame loop above does when every frame of its window, the new
  // ones too, needs no lowering and the released gain has stopped rising:
  // each frame pushes the one before it out of the window, the released gain
  // stays where it is, the running sum does not move, and the sound only goes
  // through the delay line with the gain that sum gives.
  const auto gain = static_cast<float>(released_sum_ / static_cast<double>(kLookahead));
  for (std::size_t f = 0; f < frames; ++f, ++frame_) PassDelayed(samples + f * 2, gain);
  if (frames == 0) return;
  minimum_[minimum_head_] = {frame_ - 1, 1.0f};
  minimum_size_ = 1;
  quiet_frames_ += frames;
  last_gain_ = gain;
}

AudioMixer::AudioMixer(const GameClock* clock, Output output)
    : clock_(clock ? std::optional<GameClock>(*clock) : std::nullopt) {
  if (output == Output::kCaller) return;
  snd_lib_error_set_handler(IgnoreAlsaError);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brennok");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    developer_log::Write("sound output", SDL_GetError());
    return;
  }
  audio_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kMixRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kMixChannels;
  wanted.samples = 1024;
  wanted.callback = Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    developer_log::Write("sound output", SDL_GetError());
    return;
  }
  device_.store(device);
  SDL_PauseAudioDevice(device, 0);
}

AudioMixer::~AudioMixer() { CloseDevice(); }

void AudioMixer::CloseDevice() {
  // SDL closes a device only between two calls of its callback, and the
  // callback may be waiting for a pause to end or for a voice.
  {
    std::lock_guard lock(voices_mutex_);
    closing_.store(true);
  }
  voice_added_.notify_all();
  if (clock_) clock_->WakeWaiters();
  if (const std::uint32_t device = device_.exchange(0); device != 0) SDL_CloseAudioDevice(device);
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

void AudioMixer::Add(std::shared_ptr<Voice> voice) {
  if (!voice) return;
  {
    std::lock_guard lock(voices_mutex_);
    voices_.push_back(std::move(voice));
  }
  voice_added_.notify_all();
}

std::size_t AudioMixer::VoiceCount() const {
  std::lock_guard lock(voices_mutex_);
  return voices_.size();
}

void AudioMixer::Mix(std::int16_t* out, std::size_t frames) {
  const std::size_t count = frames * kMixChannels;
  if (clock_ && clock_->Paused()) {
    std::fill_n(out, count, std::int16_t{0});
    return;
  }
  const double rate = rate_.load();
  if (rate == 1.0) {
    Gather(mix_, frames);
  } else {
    // The voices play `rate` frames for each frame of the device: the mix
    // of that many, stretched or squeezed linearly (the pitch follows).
    const double wanted = static_cast<double>(frames) * rate + rate_owed_;
    const auto taken = static_cast<std::size_t>(wanted);
    rate_owed_ = wanted - static_cast<double>(taken);
    Gather(gathered_, taken);
    mix_.assign(count, 0.0f);
    for (std::size_t frame = 0; frame < frames && taken > 0; ++frame) {
      const double at = static_cast<double>(frame) * static_cast<double>(taken) / static_cast<double>(frames);
      const auto before = static_cast<std::size_t>(at);
      const std::size_t after = std::min(before + 1, taken - 1);
      const auto part = static_cast<float>(at - static_cast<double>(before));
      for (std::size_t c = 0; c < kMixChannels; ++c)
        mix_[frame * kMixChannels + c] = gathered_[before * kMixChannels + c] * (1.0f - part) +
                                         gathered_[after * kMixChannels + c] * part;
    }
  }
  limiter_.Process(mix_.data(), frames);
  const bool silent = muted_.load() || rate > kLoudestRate;
  const float target = silent ? 0.0f : static_cast<float>(volume_.load()) / 100.0f;
  if (gain_ < 0.0f) gain_ = target;  // the first period starts at the level set
  if (frames == 0) return;
  const float step = (target - gain_) / static_cast<float>(frames);
  // The gain moves in a straight line to the level set; the last frame is
  // exactly at it.
  for (std::size_t frame = 0; frame + 1 < frames; ++frame) {
    const float gain = gain_ + step * static_cast<float>(frame + 1);
    for (std::size_t c = 0; c < kMixChannels; ++c)
      out[frame * kMixChannels + c] = ToSample(mix_[frame * kMixChannels + c] * gain * 32767.0f);
  }
  for (std::size_t i = (frames - 1) * kMixChannels; i < count; ++i) out[i] = ToSample(mix_[i] * target * 32767.0f);
  gain_ = target;
}

void AudioMixer::Gather(std::vector<float>& into, std::size_t frames) {
  const std::size_t count = frames * kMixChannels;
  into.assign(count, 0.0f);
  std::lock_guard lock(voices_mutex_);
  silent_frames_ = voices_.empty() ? silent_frames_ + frames : 0;
  for (const auto& voice : voices_) voice->AddInto(into.data(), count);
  std::erase_if(voices_, [](const std::shared_ptr<Voice>& voice) { return voice->Over(); });
}

void AudioMixer::RestWhileSilent() {
  std::unique_lock lock(voices_mutex_);
  if (silent_frames_ < kRestAfterFrames || closing_.load()) return;
  resting_.store(true);
  voice_added_.wait(lock, [this] { return !voices_.empty() || closing_.load(); });
  resting_.store(false);
}

void AudioMixer::SetRate(double rate) { rate_.store(std::clamp(rate, kSlowestRate, kFastestRate)); }

void AudioMixer::SetVolume(int percent) { volume_.store(std::clamp(percent, 0, 100)); }

void AudioMixer::SetMuted(bool muted) { muted_.store(muted); }

void AudioMixer::Callback(void* mixer, std::uint8_t* stream, int bytes) {
  auto& self = *static_cast<AudioMixer*>(mixer);
  // SDL asks for a period of sound even while the game stands; its thread
  // waits here instead, and the period it then gets is the sound going on.
  if (self.clock_) self.clock_->WaitWhilePaused([&self] { return self.closing_.load(); });
  self.RestWhileSilent();
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * kMixChannels);
  self.Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace media
