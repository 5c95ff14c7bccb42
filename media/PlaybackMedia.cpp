// PlaybackMedia: parses the command strings and hands them to the players.
#include "media/PlaybackMedia.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "media/VideoFilePlayer.h"

namespace media {

namespace {

// The shot's name on the sound board; no command string can name it, since
// command names never hold a space.
const std::string kShotKey = " shot";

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

bool SameVerb(std::string_view word, std::string_view verb) {
  return word.size() == verb.size() && std::equal(word.begin(), word.end(), verb.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

PlaybackMedia::PlaybackMedia()
    : mixer_(std::make_shared<AudioMixer>()), sounds_(std::make_unique<SoundBoard>(mixer_)) {}

PlaybackMedia::~PlaybackMedia() = default;

void PlaybackMedia::mciExecute(std::string_view command) {
  const auto words = Words(command);
  if (words.size() != 2) return;
  const std::string name(words[1]);
  if (SameVerb(words[0], "play")) {
    sounds_->Play(name, name);
  } else if (SameVerb(words[0], "close")) {
    sounds_->Close(name);
  }
}

void PlaybackMedia::sndPlaySoundA(const std::string& path, unsigned) {
  if (path.empty()) {
    sounds_->Close(kShotKey);
  } else {
    sounds_->Play(kShotKey, path);
  }
}

std::unique_ptr<VideoPlayer> PlaybackMedia::NewVideoPlayer(std::string) {
  return std::make_unique<VideoFilePlayer>(mixer_);
}

}  // namespace media
