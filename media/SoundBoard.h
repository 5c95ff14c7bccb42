// SoundBoard: the sounds the game plays by name.
//
// Play(key, path) starts the file at `path` under the name `key`, from its
// beginning or from an offset; a sound
// still open under that name starts again from the beginning. Close(key)
// stops it and frees it. Both return at once and never wait for a file: each
// sound has a media worker of its own that opens the file and keeps the
// sound's voice filled a little ahead of the device, so any number of sounds
// play at the same time, a long one is streamed, and a file that holds its
// reader up silences only itself. A file that cannot be played is silence.
// A short sound is decoded once and kept (KeptSounds) for when it plays again.
// Without a sound device nothing is opened or decoded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "media/AudioMixer.h"
#include "media/KeptSounds.h"
#include "media/MediaWorkers.h"

namespace media {

// The file a sound plays: `fallback` when it is not empty and there is no
// file `path`, else `path`. It may wait for the file system.
const std::string& ChosenSoundFile(const std::string& path, const std::string& fallback);

class SoundBoard {
 public:
  SoundBoard(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<MediaWorkers> workers);
  // Stops every sound; waits for no worker.
  ~SoundBoard();
  SoundBoard(const SoundBoard&) = delete;
  SoundBoard& operator=(const SoundBoard&) = delete;

  // `fallback`, when not empty, is played instead if no file `path` exists.
  // The sound starts `skip_samples` mixer samples in (one that was started
  // earlier in game time; none left past its end).
  void Play(std::string key, std::string path, std::string fallback = {}, std::size_t skip_samples = 0);
  void Close(std::string key);

  // Sounds open at the moment (started and neither closed nor played out),
  // once every sound played before the call has been opened or found
  // unplayable, or `limit` has passed. For tests and benchmarks.
  std::size_t OpenSounds(std::chrono::milliseconds limit = std::chrono::seconds(10));

  // One sound, shared between the board and its worker.
  struct Sound;

 private:
  std::shared_ptr<AudioMixer> mixer_;
  std::shared_ptr<MediaWorkers> workers_;
  std::map<std::string, std::shared_ptr<Sound>> sounds_;
  std::shared_ptr<KeptSounds> kept_;
};

}  // namespace media
