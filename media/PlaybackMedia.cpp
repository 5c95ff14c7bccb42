// PlaybackMedia: parses the command strings and hands them to the players.
#include "media/PlaybackMedia.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "media/MediaInput.h"
#include "media/VideoFilePlayer.h"

namespace media {

namespace {

// The shot's name on the sound board; no command string can name it, since
// command names never hold a space.
const std::string kShotKey = " shot";

// How long the end of the program waits for media workers to notice that
// they were stopped; one held up by its file is left behind.
constexpr auto kWorkersEndWait = std::chrono::milliseconds(300);

// Any run of whitespace separates words, so "  play   hit.wav " gives "play" and "hit.wav".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Only the word is lowercased, so `verb` must already be lowercase.
bool SameVerb(std::string_view word, std::string_view verb) {
  return word.size() == verb.size() && std::equal(word.begin(), word.end(), verb.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::optional<SoundCommand> ReadSoundCommand(std::string_view command) {
  const auto words = Words(command);
  // A name with spaces, a missing name or an extra word makes the command do nothing.
  if (words.size() != 2) return std::nullopt;
  if (SameVerb(words[0], "play")) return SoundCommand{true, std::string(words[1])};
  if (SameVerb(words[0], "close")) return SoundCommand{false, std::string(words[1])};
  return std::nullopt;
}

// A name containing '/' gets no fallback. For example, "hit.wav" with the folder "/opt/game" gives
// ("hit.wav", "/opt/game/hit.wav").
std::pair<std::string, std::string> SoundFiles(const std::string& name, const std::string& program_folder) {
  const bool bare = name.find('/') == std::string::npos;
  return {name, bare && !program_folder.empty() ? program_folder + "/" + name : std::string()};
}

// The mixer and workers are built before the sound board that shares them, in declaration order.
PlaybackMedia::PlaybackMedia(const GameClock& clock, std::string program_folder,
                             std::shared_ptr<MediaWorkers> workers)
    : clock_(clock),
      program_folder_(std::move(program_folder)),
      mixer_(std::make_shared<AudioMixer>(&clock)),
      workers_(workers ? std::move(workers) : std::make_shared<MediaWorkers>()),
      sounds_(std::make_unique<SoundBoard>(mixer_, workers_)) {}

// Sounds are stopped first, then the device is closed, then the workers get a bounded wait; any
// still running own what they touch.
PlaybackMedia::~PlaybackMedia() {
  sounds_.reset();
  mixer_->CloseDevice();
  workers_->WaitIdle(kWorkersEndWait);
}

void PlaybackMedia::mciExecute(std::string_view command) { mciExecuteSince(command, clock_.NowMicros()); }

void PlaybackMedia::mciExecuteSince(std::string_view command, std::int64_t called_micros) {
  const std::optional<SoundCommand> read = ReadSoundCommand(command);
  if (!read) return;
  if (read->play) {
    auto [path, fallback] = SoundFiles(read->name, program_folder_);
    // The lateness is the game time since `called_micros`; a call stamped now or later gives no
    // skip.
    sounds_->Play(read->name, std::move(path), std::move(fallback), SamplesIn(clock_.NowMicros() - called_micros));
  } else {
    sounds_->Close(read->name);
  }
}

// The flags are ignored: the shot always plays asynchronously.
void PlaybackMedia::sndPlaySoundA(const std::string& path, unsigned) { sndPlaySoundSince(path, clock_.NowMicros()); }

void PlaybackMedia::sndPlaySoundSince(const std::string& path, std::int64_t called_micros) {
  if (path.empty()) {
    sounds_->Close(kShotKey);
  } else {
    sounds_->Play(kShotKey, path, {}, SamplesIn(clock_.NowMicros() - called_micros));
  }
}

// The control's name is not used; every control gets the same kind of player.
std::unique_ptr<VideoPlayer> PlaybackMedia::NewVideoPlayer(std::string) { return NewFilePlayer(); }

std::unique_ptr<VideoFilePlayer> PlaybackMedia::NewFilePlayer() {
  return std::make_unique<VideoFilePlayer>(mixer_, workers_, clock_);
}

}  // namespace media
