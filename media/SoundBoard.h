// SoundBoard: the sounds the game plays by name.
//
// Play(key, path) starts the file at `path` under the name `key`; a sound
// still open under that name starts again from the beginning. Close(key)
// stops it and frees it. Both return at once: a thread of the board opens the
// files and keeps each sound's voice filled a little ahead of the device, so
// any number of sounds play at the same time and a long one is streamed. A
// file that cannot be played is silence. Without a sound device nothing is
// opened or decoded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/AudioFile.h"
#include "media/AudioMixer.h"

namespace media {

class SoundBoard {
 public:
  explicit SoundBoard(std::shared_ptr<AudioMixer> mixer);
  ~SoundBoard();
  SoundBoard(const SoundBoard&) = delete;
  SoundBoard& operator=(const SoundBoard&) = delete;

  void Play(std::string key, std::string path);
  void Close(std::string key);

  // Sounds open at the moment (started and neither closed nor played out),
  // once the board has handled every request made before the call.
  std::size_t OpenSounds();

 private:
  struct Request {
    enum class Kind { kPlay, kClose, kCount } kind;
    std::string key;
    std::string path;
  };
  struct Sound {
    std::unique_ptr<AudioFile> file;
    std::shared_ptr<Voice> voice;
    // Decoded samples that did not fit into the voice yet.
    std::vector<float> pending;
    std::size_t pending_at = 0;
  };

  void Run();
  void Handle(const Request& request);
  // Tops the sound's voice up; false once the sound is over.
  bool Feed(Sound& sound);
  void Submit(Request request);

  std::shared_ptr<AudioMixer> mixer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable counted_;
  std::deque<Request> requests_;
  std::size_t open_count_ = 0;
  std::size_t counts_asked_ = 0;
  std::size_t counts_done_ = 0;
  bool quitting_ = false;
  std::atomic<bool> stop_{false};
  std::map<std::string, Sound> sounds_;  // only the board's thread touches it
  std::thread thread_;
};

}  // namespace media
