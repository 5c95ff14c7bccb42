// HeldMedia: notes the calls while held and starts what is open on release.
#include "media/HeldMedia.h"

#include <utility>

#include "media/VideoFilePlayer.h"

namespace media {

// A video control's player: opening and closing reach the real player at
// once (neither starts anything); a Play() while held is noted.
class HeldMedia::Player : public VideoPlayer {
 public:
  Player(HeldMedia& owner, std::unique_ptr<VideoFilePlayer> real) : owner_(owner), real_(std::move(real)) {
    owner_.players_.insert(this);
  }
  ~Player() override { owner_.players_.erase(this); }

  void Open(const std::string& path) override {
    played_.reset();
    real_->Open(path);
  }
  void Play(std::shared_ptr<VideoSurface> surface) override {
    if (!owner_.held_) return real_->Play(std::move(surface));
    played_ = owner_.clock_.NowMicros();
    surface_ = std::move(surface);
  }
  void Close() override {
    played_.reset();
    surface_.reset();
    real_->Close();
  }

  void Release() {
    if (played_) real_->PlaySince(std::move(surface_), *played_);
    played_.reset();
    surface_.reset();
  }

 private:
  HeldMedia& owner_;
  std::unique_ptr<VideoFilePlayer> real_;
  std::optional<std::int64_t> played_;  // while held: the instant of the last Play()
  std::shared_ptr<VideoSurface> surface_;
};

void HeldMedia::mciExecute(std::string_view command) {
  if (!held_) return media_.mciExecute(command);
  const std::optional<SoundCommand> read = ReadSoundCommand(command);
  if (!read) return;
  if (read->play) {
    sounds_.insert_or_assign(read->name, Started{std::string(command), clock_.NowMicros()});
  } else {
    sounds_.erase(read->name);
  }
}

void HeldMedia::sndPlaySoundA(const std::string& path, unsigned flags) {
  if (!held_) return media_.sndPlaySoundA(path, flags);
  if (path.empty()) {
    shot_.reset();
  } else {
    shot_ = Started{path, clock_.NowMicros()};
  }
}

std::unique_ptr<VideoPlayer> HeldMedia::NewVideoPlayer(std::string) {
  return std::make_unique<Player>(*this, media_.NewFilePlayer());
}

void HeldMedia::Release() {
  if (!held_) return;
  held_ = false;
  for (const auto& [name, sound] : sounds_) media_.mciExecuteSince(sound.what, sound.micros);
  if (shot_) media_.sndPlaySoundSince(shot_->what, shot_->micros);
  for (Player* player : players_) player->Release();
  sounds_.clear();
  shot_.reset();
}

}  // namespace media
