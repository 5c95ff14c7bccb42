// VideoFilePlayer: plays a video file into a picture box's surface.
//
// Open() notes the file and Play() starts a worker thread that opens it,
// decodes it and hands every picture to the surface at its timestamp, at the
// video's own size (the window system scales it to the box); the sound track
// goes to the mixer. Open(), Play() and Close() return at once. At the end the
// last picture stays. Close() stops the video and clears the surface; a new
// Open() or Play() stops the running video first, and Play() starts over from
// the beginning. The worker stops by itself when the surface is detached. A
// file that cannot be played leaves the box as it is: black or its background.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "media/AudioMixer.h"
#include "media/Media.h"

namespace media {

class VideoFilePlayer : public VideoPlayer {
 public:
  explicit VideoFilePlayer(std::shared_ptr<AudioMixer> mixer);
  ~VideoFilePlayer() override;

  void Open(const std::string& path) override;
  void Play(std::shared_ptr<VideoSurface> surface) override;
  void Close() override;

  // One run of the video, shared between the player and its worker.
  struct Session;

 private:
  void StopSession();

  std::shared_ptr<AudioMixer> mixer_;
  std::string path_;
  std::shared_ptr<VideoSurface> surface_;
  std::shared_ptr<Session> session_;
  std::thread worker_;
};

}  // namespace media
