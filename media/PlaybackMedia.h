// PlaybackMedia: the game's media services playing for real.
//
// Sounds, the shot and the sound tracks of videos all go through one mixer on
// the default sound device. Command strings are "play NAME" and "close NAME"
// (the verb in any case, the name as the file is called); anything else does
// nothing. The shot of sndPlaySoundA always plays asynchronously, whatever the
// flags, because no handler may wait for a sound; a new shot replaces one
// still sounding, and an empty path silences it. Without a sound device
// everything works and stays silent; videos still show.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "media/AudioMixer.h"
#include "media/Media.h"
#include "media/SoundBoard.h"

namespace media {

class PlaybackMedia : public MediaSystem {
 public:
  PlaybackMedia();
  ~PlaybackMedia() override;

  void mciExecute(std::string_view command) override;
  void sndPlaySoundA(const std::string& path, unsigned flags) override;
  std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) override;

  bool HasSoundDevice() const { return mixer_->HasDevice(); }
  // The level of everything the game plays, 0 to 100, and the sound off or on.
  void SetVolume(int percent) { mixer_->SetVolume(percent); }
  void SetMuted(bool muted) { mixer_->SetMuted(muted); }
  bool Muted() const { return mixer_->Muted(); }
  // Sounds open now (played and neither closed nor played out), the shot included.
  std::size_t OpenSounds() { return sounds_->OpenSounds(); }
  // Voices the mixer plays now, sounds and sound tracks of videos.
  std::size_t PlayingVoices() const { return mixer_->VoiceCount(); }

 private:
  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<SoundBoard> sounds_;
};

}  // namespace media
