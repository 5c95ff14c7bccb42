// SoundBoard: opens, streams and stops the sounds played by name.
#include "media/SoundBoard.h"

#include <chrono>
#include <iterator>
#include <utility>

namespace media {

namespace {

// A voice holds a second and a half of sound and is topped up whenever less
// than half a second is left, which covers any pause of the board's thread.
constexpr std::size_t kVoiceFrames = kMixRate * 3 / 2;
constexpr std::size_t kLowWater = kMixRate / 2 * kMixChannels;
// Decode calls per sound and round, so that one sound cannot starve the rest.
constexpr int kDecodesPerRound = 64;
constexpr auto kRoundPause = std::chrono::milliseconds(20);

}  // namespace

SoundBoard::SoundBoard(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {
  thread_ = std::thread([this] { Run(); });
}

SoundBoard::~SoundBoard() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  stop_.store(true);
  wake_.notify_all();
  thread_.join();
  for (auto& [key, sound] : sounds_) sound.voice->Stop();
}

void SoundBoard::Play(std::string key, std::string path) {
  if (!mixer_->HasDevice()) return;
  Submit({Request::Kind::kPlay, std::move(key), std::move(path)});
}

void SoundBoard::Close(std::string key) { Submit({Request::Kind::kClose, std::move(key), {}}); }

std::size_t SoundBoard::OpenSounds() {
  std::unique_lock lock(mutex_);
  const std::size_t ticket = ++counts_asked_;
  requests_.push_back({Request::Kind::kCount, {}, {}});
  wake_.notify_all();
  counted_.wait(lock, [&] { return counts_done_ >= ticket || quitting_; });
  return open_count_;
}

void SoundBoard::Submit(Request request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  wake_.notify_all();
}

void SoundBoard::Run() {
  std::unique_lock lock(mutex_);
  while (!quitting_) {
    while (!requests_.empty() && !quitting_) {
      Request request = std::move(requests_.front());
      requests_.pop_front();
      lock.unlock();
      Handle(request);
      lock.lock();
    }
    lock.unlock();
    for (auto entry = sounds_.begin(); entry != sounds_.end();) {
      entry = Feed(entry->second) ? std::next(entry) : sounds_.erase(entry);
    }
    lock.lock();
    wake_.wait_for(lock, kRoundPause, [this] { return quitting_ || !requests_.empty(); });
  }
}

void SoundBoard::Handle(const Request& request) {
  if (request.kind == Request::Kind::kCount) {
    std::erase_if(sounds_, [](const auto& entry) { return entry.second.voice->Over(); });
    std::lock_guard lock(mutex_);
    open_count_ = sounds_.size();
    ++counts_done_;
    counted_.notify_all();
    return;
  }
  if (auto found = sounds_.find(request.key); found != sounds_.end()) {
    found->second.voice->Stop();
    sounds_.erase(found);
  }
  if (request.kind == Request::Kind::kClose) return;
  Sound sound;
  sound.file = AudioFile::Open(request.path, stop_);
  if (!sound.file) return;
  sound.voice = std::make_shared<Voice>(kVoiceFrames);
  if (!Feed(sound)) return;
  mixer_->Add(sound.voice);
  sounds_.emplace(request.key, std::move(sound));
}

bool SoundBoard::Feed(Sound& sound) {
  if (sound.voice->Over()) return false;
  for (int decodes = 0; decodes < kDecodesPerRound && sound.voice->Buffered() < kLowWater;) {
    if (sound.pending_at < sound.pending.size()) {
      const std::size_t taken =
          sound.voice->Write(sound.pending.data() + sound.pending_at, sound.pending.size() - sound.pending_at);
      sound.pending_at += taken;
      if (taken == 0) break;
      continue;
    }
    sound.pending.clear();
    sound.pending_at = 0;
    ++decodes;
    if (!sound.file || !sound.file->DecodeMore(sound.pending)) {
      sound.file.reset();
      if (sound.pending.empty()) {
        sound.voice->Finish();
        break;
      }
    }
  }
  return !sound.voice->Over();
}

}  // namespace media
