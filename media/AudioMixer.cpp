// AudioMixer: mixes the playing voices into the SDL sound device.
#include "media/AudioMixer.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

#include "media/MediaInput.h"

namespace media {

namespace {

// ALSA prints its complaints about a missing sound card straight to the
// terminal; the game keeps quiet instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

Voice::Voice(std::size_t capacity_frames) : ring_(std::max<std::size_t>(capacity_frames, 1) * kMixChannels) {}

std::size_t Voice::Write(const float* samples, std::size_t count) {
  std::lock_guard lock(mutex_);
  const std::size_t taken = std::min(count, ring_.size() - size_);
  for (std::size_t i = 0; i < taken; ++i) ring_[(read_ + size_ + i) % ring_.size()] = samples[i];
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
  for (std::size_t i = 0; i < taken; ++i) mix[i] += ring_[(read_ + i) % ring_.size()];
  read_ = (read_ + taken) % ring_.size();
  size_ -= taken;
  return taken;
}

AudioMixer::AudioMixer() {
  snd_lib_error_set_handler(IgnoreAlsaError);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brennok");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  audio_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kMixRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kMixChannels;
  wanted.samples = 1024;
  wanted.callback = Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioMixer::Add(std::shared_ptr<Voice> voice) {
  if (!voice) return;
  std::lock_guard lock(voices_mutex_);
  voices_.push_back(std::move(voice));
}

std::size_t AudioMixer::VoiceCount() const {
  std::lock_guard lock(voices_mutex_);
  return voices_.size();
}

void AudioMixer::Mix(std::int16_t* out, std::size_t frames) {
  const std::size_t count = frames * kMixChannels;
  mix_.assign(count, 0.0f);
  {
    std::lock_guard lock(voices_mutex_);
    for (const auto& voice : voices_) voice->AddInto(mix_.data(), count);
    std::erase_if(voices_, [](const std::shared_ptr<Voice>& voice) { return voice->Over(); });
  }
  for (std::size_t i = 0; i < count; ++i) {
    const float sample = std::clamp(mix_[i], -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lround(sample * 32767.0f));
  }
}

void AudioMixer::Callback(void* mixer, std::uint8_t* stream, int bytes) {
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * kMixChannels);
  static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace media
