// The game's sound and video services.
//
// Every call starts playback and returns at once; playback goes on in the
// background and no caller reads a result. A missing, unreadable or garbage
// file, or a machine without a sound device, means silence or a black video
// box, never an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class VideoSurface;

namespace media {

// Plays one video into a picture box's display surface.
class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;
  virtual void Open(const std::string& path) = 0;
  // Starts the opened video in `surface`; frames arrive at their timestamps.
  virtual void Play(std::shared_ptr<VideoSurface> surface) = 0;
  // Stops the video and clears its surface, so the box shows its background.
  virtual void Close() = 0;
};

class MediaSystem {
 public:
  virtual ~MediaSystem() = default;

  // Command strings: "play NAME" starts the sound NAME (a bare file name in the
  // current directory); "close NAME" stops it and frees it. A "play" of a sound
  // that is still open starts it again from the beginning. Anything else does
  // nothing.
  virtual void mciExecute(std::string_view command) = 0;

  // Plays a wave file; flags 1 means asynchronously. A new call replaces a
  // sound of this call that is still playing.
  virtual void sndPlaySoundA(const std::string& path, unsigned flags) = 0;

  // A player for the video control named `control` (for example "Form5.MM").
  virtual std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) = 0;
};

}  // namespace media
