// RecordingMedia: writes every media call down as text instead of playing it.
#include "media/RecordingMedia.h"

#include <utility>

namespace media {

namespace {

// Each line this player writes starts with the prefix built once in the constructor: the word
// video, the control's name and a space.
class RecordingVideoPlayer : public VideoPlayer {
 public:
  RecordingVideoPlayer(std::shared_ptr<RecordingMedia::Log> log, std::string control)
      : log_(std::move(log)), prefix_("video " + control + " ") {}

  void Open(const std::string& path) override { log_->Add(prefix_ + "open " + log_->Relative(path)); }
  // The surface is ignored; only the fact of the call is written down.
  void Play(std::shared_ptr<VideoSurface>) override { log_->Add(prefix_ + "play"); }
  void Close() override { log_->Add(prefix_ + "close"); }

 private:
  std::shared_ptr<RecordingMedia::Log> log_;
  std::string prefix_;
};

}  // namespace

// Once kMaxKeptCalls lines are held, each new call only raises `dropped`; TakeCalls empties both,
// so the limit starts again after each take.
void RecordingMedia::Log::Add(std::string call) {
  std::lock_guard lock(mutex);
  if (calls.size() < kMaxKeptCalls)
    calls.push_back(std::move(call));
  else
    ++dropped;
}

// With program_folder "/game", "/game/music/gun.wav" becomes "/music/gun.wav". "/gamex/a" stays
// whole, because the character after the folder must be '/'. "/game" itself stays whole, because
// the path must be longer than the folder.
std::string RecordingMedia::Log::Relative(const std::string& path) const {
  if (path.size() > program_folder.size() && path.compare(0, program_folder.size(), program_folder) == 0 &&
      path[program_folder.size()] == '/') {
    return path.substr(program_folder.size());
  }
  return path;
}

// The folder is set here, before any player can share the log; afterwards Relative reads it
// without the mutex.
RecordingMedia::RecordingMedia(std::string program_folder) : log_(std::make_shared<Log>()) {
  log_->program_folder = std::move(program_folder);
}

void RecordingMedia::mciExecute(std::string_view command) { log_->Add(std::string(command)); }

void RecordingMedia::sndPlaySoundA(const std::string& path, unsigned flags) {
  std::string call = "sound " + log_->Relative(path);
  // Flags 1 is left out, so a call with flags 3 gives "sound /gun.wav flags 3".
  if (flags != 1) call += " flags " + std::to_string(flags);
  log_->Add(std::move(call));
}

std::unique_ptr<VideoPlayer> RecordingMedia::NewVideoPlayer(std::string control) {
  return std::make_unique<RecordingVideoPlayer>(log_, std::move(control));
}

// Taking the count and the lines under the one mutex that Add uses means no call is lost or
// counted twice between the two exchanges.
std::vector<std::string> RecordingMedia::TakeCalls(std::uint64_t* dropped) {
  std::lock_guard lock(log_->mutex);
  const std::uint64_t not_kept = std::exchange(log_->dropped, 0);
  if (dropped) *dropped = not_kept;
  return std::exchange(log_->calls, {});
}

}  // namespace media
