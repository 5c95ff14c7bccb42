// VideoFilePlayer: plays a video file into a picture box's surface.
//
// Open() notes the file and Play() starts a media worker that opens it,
// decodes it and hands every picture to the surface when the game's clock
// reaches its timestamp counted from the game instant of Play() (so a paused
// game holds the picture, and a worker that starts late catches up),
// converted to the size the box shows it at (VideoSurface::ShownSize); the
// sound track goes to the mixer. PlaySince() starts a video that the game
// played at an earlier instant (a replay jumping into its middle): the
// picture shown is the one due at the clock's instant, the pictures before it
// are decoded but never shown, and the sound track starts at its offset. Open(), Play(), Close() and the destructor return at once
// and never wait for the worker: a stopped worker shows nothing more and ends
// on its own as soon as its file lets it. At the end the last picture stays.
// Close() stops the video and clears the surface; a new Open() or Play() stops
// the running video first, and Play() starts over from the beginning. The
// worker stops by itself when the surface is detached. A file that cannot be
// played leaves the box as it is: black or its background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/AudioMixer.h"
#include "media/Media.h"
#include "media/MediaWorkers.h"
#include "platform/GameClock.h"

namespace media {

class VideoFilePlayer : public VideoPlayer {
 public:
  // `clock`: the game's time; the player and its worker keep copies of it.
  VideoFilePlayer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<MediaWorkers> workers, const GameClock& clock);
  ~VideoFilePlayer() override;

  void Open(const std::string& path) override;
  void Play(std::shared_ptr<VideoSurface> surface) override;
  void Close() override;
  // Plays the opened video as if Play() had been called at game instant
  // `started_micros`, at or before the clock's time.
  void PlaySince(std::shared_ptr<VideoSurface> surface, std::int64_t started_micros);

  // One run of the video, shared between the player and its worker.
  struct Session;

 private:
  void StopSession();

  std::shared_ptr<AudioMixer> mixer_;
  std::shared_ptr<MediaWorkers> workers_;
  const GameClock clock_;
  std::string path_;
  std::shared_ptr<VideoSurface> surface_;
  std::shared_ptr<Session> session_;
};

}  // namespace media
