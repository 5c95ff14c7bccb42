// SoundBoard: one media worker per sound opens, streams and stops it.
#include "media/SoundBoard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "media/AudioFile.h"
#include "media/MediaInput.h"

namespace media {

namespace {

// A voice streamed from its file holds a second and a half of sound. It
// starts with half a second; then its worker fills it whenever less than
// half a second is left, which covers any pause of the worker, and sleeps
// until it would be: about once a second while it plays, as while the game
// stands and nothing plays. A sound that fits in that whole (the shot, kept
// decoded) gets a voice of its own length, and its worker ends once it is
// all in there.
constexpr std::size_t kVoiceFrames = kMixRate * 3 / 2;
constexpr std::size_t kLowWater = kMixRate / 2 * kMixChannels;
constexpr std::size_t kFull = kVoiceFrames * kMixChannels;
constexpr auto kFeedPause = std::chrono::milliseconds(20);  // the shortest sleep

// How long the voice plays before less than half a second is left in it.
std::chrono::microseconds UntilLowWater(const Voice& voice) {
  const std::size_t buffered = voice.Buffered();
  if (buffered <= kLowWater) return std::chrono::microseconds{0};
  return std::chrono::microseconds{static_cast<std::int64_t>((buffered - kLowWater) * 1000000 / (kMixRate * kMixChannels))};
}

}  // namespace

const std::string& ChosenSoundFile(const std::string& path, const std::string& fallback) {
  if (fallback.empty()) return path;
  struct stat status {};
  const bool missing = stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
  return missing ? fallback : path;
}

struct SoundBoard::Sound {
  enum class State { kOpening, kPlaying, kOver };

  std::atomic<State> state{State::kOpening};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable wake;
  std::shared_ptr<Voice> voice;  // under `mutex`; set once the file is open

  // Anyone: silences the sound at once and lets its worker go.
  void Stop() {
    std::lock_guard lock(mutex);
    stop.store(true);
    if (voice) voice->Stop();
    wake.notify_all();
  }

  bool Open() const { return state.load() == State::kPlaying && !voice->Over(); }
  // Over, or played out (a sound whose worker has already ended plays out in its voice).
  bool Done() const {
    const State now = state.load();
    return now == State::kOver || (now == State::kPlaying && voice->Over());
  }
};

namespace {

class Feeder {
 public:
  // Plays `head`, then what is left of `file` (if any); the first `skip`
  // samples of the sound are dropped.
  Feeder(std::vector<float> head, std::unique_ptr<AudioFile> file, std::shared_ptr<Voice> voice, std::size_t skip)
      : file_(std::move(file)), voice_(std::move(voice)), pending_(std::move(head)), skip_(skip) {
    SkipLeading(pending_, skip_);
  }

  // When less than half a second is left in the voice, fills it up to
  // `level` samples (or as far as it goes); false once the sound is over or
  // all of it is in the voice.
  bool Feed(std::size_t level) {
    if (voice_->Buffered() >= kLowWater) return !voice_->Over();
    while (!voice_->Over() && voice_->Buffered() < level) {
      if (at_ < pending_.size()) {
        const std::size_t taken = voice_->Write(pending_.data() + at_, pending_.size() - at_);
        at_ += taken;
        if (taken == 0) break;
        continue;
      }
      pending_.clear();
      at_ = 0;
      const bool more = file_ && file_->DecodeMore(pending_);
      SkipLeading(pending_, skip_);
      if (!more) {
        file_.reset();
        if (pending_.empty()) {
          voice_->Finish();
          return false;
        }
      }
    }
    return !voice_->Over();
  }

 private:
  std::unique_ptr<AudioFile> file_;
  std::shared_ptr<Voice> voice_;
  // Decoded samples that did not fit into the voice yet.
  std::vector<float> pending_;
  std::size_t at_ = 0;
  std::size_t skip_;  // samples still to be dropped
};

void PlaySound(SoundBoard::Sound& sound, AudioMixer& mixer, MediaWorkers& workers, KeptSounds& kept,
               const std::string& path, const std::string& fallback, std::size_t skip) {
  using State = SoundBoard::Sound::State;
  auto over = [&] {
    sound.state.store(State::kOver);
    workers.Notify();
  };
  const std::string& chosen = ChosenSoundFile(path, fallback);
  const std::optional<KeptSounds::Stamp> stamp = KeptSounds::StampOf(chosen);
  std::vector<float> head;  // the sound's beginning, or all of it
  std::unique_ptr<AudioFile> file;
  if (const KeptSounds::Samples samples = stamp ? kept.Find(chosen, *stamp) : nullptr) {
    head = *samples;
  } else {
    file = AudioFile::Open(chosen, sound.stop);
    if (!file) return over();
    // Up to a voice's worth: a sound that ends within it is kept for next time.
    bool whole = false;
    while (!whole && head.size() < kFull) whole = !file->DecodeMore(head);
    if (whole) {
      file.reset();
      if (stamp && !head.empty() && !sound.stop.load()) kept.Keep(chosen, *stamp, head);
    }
  }
  auto voice = std::make_shared<Voice>(file ? kVoiceFrames : std::max<std::size_t>(head.size() / kMixChannels, 1));
  {
    std::lock_guard lock(sound.mutex);
    if (sound.stop.load()) return over();
    sound.voice = voice;
  }
  Feeder feeder(std::move(head), std::move(file), voice, skip);
  const bool more = feeder.Feed(kLowWater);
  if (voice->Over()) return over();
  mixer.Add(voice);
  sound.state.store(State::kPlaying);
  workers.Notify();
  if (!more) return;  // all in the voice: it plays out there
  while (feeder.Feed(kFull)) {
    std::unique_lock lock(sound.mutex);
    sound.wake.wait_for(lock, std::max<std::chrono::microseconds>(kFeedPause, UntilLowWater(*voice)),
                        [&] { return sound.stop.load(); });
  }
  if (voice->Over()) over();
}

}  // namespace

SoundBoard::SoundBoard(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<MediaWorkers> workers)
    : mixer_(std::move(mixer)), workers_(std::move(workers)), kept_(std::make_shared<KeptSounds>()) {}

SoundBoard::~SoundBoard() {
  for (auto& [key, sound] : sounds_) sound->Stop();
}

void SoundBoard::Play(std::string key, std::string path, std::string fallback, std::size_t skip_samples) {
  if (!mixer_->HasDevice()) return;
  Close(key);
  std::erase_if(sounds_, [](const auto& entry) { return entry.second->Done(); });
  auto sound = std::make_shared<Sound>();
  const bool started = workers_->Start(
      [sound, mixer = mixer_, workers = workers_, kept = kept_, path = std::move(path), fallback = std::move(fallback),
       skip_samples] { PlaySound(*sound, *mixer, *workers, *kept, path, fallback, skip_samples); });
  if (started) sounds_.emplace(std::move(key), std::move(sound));
}

void SoundBoard::Close(std::string key) {
  if (auto found = sounds_.find(key); found != sounds_.end()) {
    found->second->Stop();
    sounds_.erase(found);
  }
}

std::size_t SoundBoard::OpenSounds(std::chrono::milliseconds limit) {
  workers_->WaitUntil(
      [this] {
        for (const auto& [key, sound] : sounds_)
          if (sound->state.load() == Sound::State::kOpening) return false;
        return true;
      },
      limit);
  std::erase_if(sounds_, [](const auto& entry) { return entry.second->Done(); });
  std::size_t open = 0;
  for (const auto& [key, sound] : sounds_) open += sound->Open() ? 1 : 0;
  return open;
}

}  // namespace media
