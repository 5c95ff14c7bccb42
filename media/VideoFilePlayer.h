// VideoFilePlayer: plays a video file into a picture box's surface.
//
// Open() notes the file and Play() starts a media worker that opens it,
// decodes it and hands every picture to the surface when the game's clock
// reaches its timestamp (so a paused game holds the picture), converted to
// the size the box shows it at (VideoSurface::ShownSize); the sound track
// goes to the mixer. Open(), Play(), Close() and the destructor return at once
// and never wait for the worker: a stopped worker shows nothing more and ends
// on its own as soon as its file lets it. At the end the last picture stays.
// Close() stops the video and clears the surface; a new Open() or Play() stops
// the running video first, and Play() starts over from the beginning. The
// worker stops by itself when the surface is detached. A file that cannot be
// played leaves the box as it is: black or its background.
#pragma once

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
