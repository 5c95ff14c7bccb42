// ExportMedia: the game's media services played into a file, on game time.
//
// The same files, decoders and mixer as in play (AudioFile, the video
// decoding and PictureConverter, AudioMixer with its limiter and volume),
// but nothing runs on a thread of its own and nothing waits for a clock:
// the one who drives the game says how far game time has come (CatchUp), and
// every video then shows the picture due at that instant and the mix up to
// it has gone to the sound sink. A sound starts at the instant of the call
// that played it, a video's picture at its timestamp from the instant of its
// Play(), exactly, whatever the machine's speed. Command strings and file
// lookup are those of PlaybackMedia. A file that cannot be played is
// silence, or a black box, as in play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/AudioMixer.h"
#include "media/Media.h"
#include "platform/GameClock.h"

namespace media {

class ExportMedia : public MediaSystem {
 public:
  // Takes `frames` interleaved stereo frames of the mix at kMixRate.
  using SoundSink = std::function<void(const std::int16_t* samples, std::size_t frames)>;

  // `clock`: the game's time, read at every call to place its sound.
  ExportMedia(const GameClock& clock, std::string program_folder, SoundSink sink);
  ~ExportMedia() override;

  void mciExecute(std::string_view command) override;
  void sndPlaySoundA(const std::string& path, unsigned flags) override;
  std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) override;

  void SetVolume(int percent) { mixer_.SetVolume(percent); }
  void SetMuted(bool muted) { mixer_.SetMuted(muted); }

  // Game time has reached `micros`: the sound up to that instant goes to the
  // sink and every playing video shows its picture due by then.
  void CatchUp(std::int64_t micros);

  // A sound being played: its file and its voice in the mixer.
  struct Sound;
  // A video being played into its box.
  struct Showing;

 private:
  class Player;

  void Play(const std::string& key, const std::string& path, const std::string& fallback);
  void Close(const std::string& key);
  // Starts the sound of `path` (none when it cannot be played).
  std::shared_ptr<Sound> Start(const std::string& path);
  // Mixes the sound up to `micros` into the sink.
  void MixTo(std::int64_t micros);

  const GameClock clock_;
  const std::string program_folder_;
  const SoundSink sink_;
  AudioMixer mixer_{nullptr, AudioMixer::Output::kCaller};
  std::map<std::string, std::shared_ptr<Sound>> named_;
  std::vector<std::shared_ptr<Sound>> playing_;
  std::vector<std::weak_ptr<Showing>> showings_;
  std::int64_t mixed_frames_ = 0;  // stereo frames given to the sink so far
  std::vector<std::int16_t> chunk_;
};

}  // namespace media
