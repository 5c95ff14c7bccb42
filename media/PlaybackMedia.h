// PlaybackMedia: the game's media services playing for real.
//
// Sounds, the shot and the sound tracks of videos all go through one mixer on
// the default sound device. Command strings are "play NAME" and "close NAME"
// (the verb in any case, the name as the file is called); anything else does
// nothing. The shot of sndPlaySoundA always plays asynchronously, whatever the
// flags, because no handler may wait for a sound; a new shot replaces one
// still sounding, and an empty path silences it. A bare sound name is the
// file of that name in the current directory or, when there is no such file
// there, in the program folder, so the game is never mute because of where it
// was started. Without a sound device everything works and stays silent;
// videos still show.
//
// No call ever waits for a file, and neither does the destructor: it stops
// every sound (the video controls stop their videos), closes the sound
// device, gives the media workers a moment to end, and leaves behind any that
// a file still holds up. A worker left behind owns everything it still
// touches (its file, its sound, the mixer with its device closed, a copy of
// the clock), so it may go on while the program ends, after the backend and
// every static object are gone, and end whenever its file lets it.
//
// Videos and sounds keep the game's time: the clock of the window system's
// backend, of which the media keep copies. Videos show each picture when that
// clock reaches it, and while the game is paused the clock stands, the videos
// hold their picture and the mixer holds every sound where it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "media/AudioMixer.h"
#include "media/Media.h"
#include "media/MediaWorkers.h"
#include "media/SoundBoard.h"
#include "platform/GameClock.h"

namespace media {

class VideoFilePlayer;

// A command string of mciExecute: "play NAME" or "close NAME", the verb in
// any case; none for anything else.
struct SoundCommand {
  bool play = false;  // else close
  std::string name;
};
std::optional<SoundCommand> ReadSoundCommand(std::string_view command);

// The file a "play NAME" plays: NAME itself, or, when NAME is bare and no
// such file is in the current directory, the file of that name in
// `program_folder` (when not empty). Returns (path, fallback) as
// SoundBoard::Play takes them.
std::pair<std::string, std::string> SoundFiles(const std::string& name, const std::string& program_folder);

class PlaybackMedia : public MediaSystem {
 public:
  // `clock`: the game's time. `program_folder`: where bare sound names are
  // looked for when the current directory has no such file; empty for
  // nowhere else. `workers`: the group the media threads run in; a new one
  // when null.
  explicit PlaybackMedia(const GameClock& clock, std::string program_folder = {},
                         std::shared_ptr<MediaWorkers> workers = nullptr);
  ~PlaybackMedia() override;

  void mciExecute(std::string_view command) override;
  void sndPlaySoundA(const std::string& path, unsigned flags) override;
  std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) override;

  // What mciExecute(command) and sndPlaySoundA(path, 1) start, as if they
  // had been called at the earlier game instant `called_micros` (a replay
  // jumping into the middle of a sound): the sound plays from its offset.
  void mciExecuteSince(std::string_view command, std::int64_t called_micros);
  void sndPlaySoundSince(const std::string& path, std::int64_t called_micros);
  // The player NewVideoPlayer gives, which can also start a video late.
  std::unique_ptr<VideoFilePlayer> NewFilePlayer();

  bool HasSoundDevice() const { return mixer_->HasDevice(); }
  // The level of everything the game plays, 0 to 100, and the sound off or on.
  void SetVolume(int percent) { mixer_->SetVolume(percent); }
  void SetMuted(bool muted) { mixer_->SetMuted(muted); }
  bool Muted() const { return mixer_->Muted(); }
  // How fast sounds play (a replay watched faster or slower): see
  // AudioMixer::SetRate. Videos follow the clock by themselves.
  void SetRate(double rate) { mixer_->SetRate(rate); }
  // Sounds open now (played and neither closed nor played out), the shot included.
  std::size_t OpenSounds() { return sounds_->OpenSounds(); }
  // Voices the mixer plays now, sounds and sound tracks of videos.
  std::size_t PlayingVoices() const { return mixer_->VoiceCount(); }

 private:
  const GameClock clock_;
  std::string program_folder_;
  std::shared_ptr<AudioMixer> mixer_;
  std::shared_ptr<MediaWorkers> workers_;
  std::unique_ptr<SoundBoard> sounds_;
};

}  // namespace media
