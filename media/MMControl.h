// MMControl: the invisible video control a screen uses to play a video.
//
// A screen starts a video with the four-step start: set FileName, send
// Command("open"), set hWndDisplay to the picture box's surface, send
// Command("play"). Command("close") stops the video and the box shows its own
// background again; a later "open" starts over with the file FileName names
// then. Any other command does nothing. Destroying the control stops its video.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "media/Media.h"

class VideoSurface;

class MMControl {
 public:
  // `name` is the control's full name, for example "Form5.MM".
  MMControl(media::MediaSystem& media, std::string name);
  ~MMControl();
  MMControl(const MMControl&) = delete;
  MMControl& operator=(const MMControl&) = delete;

  const std::string& Name() const { return name_; }

  // The video file, the program folder followed by the video's path.
  std::string FileName;
  // The surface of the picture box the video is drawn into.
  std::shared_ptr<VideoSurface> hWndDisplay;

  // "open", "play" or "close".
  void Command(std::string_view command);

 private:
  std::string name_;
  std::unique_ptr<media::VideoPlayer> player_;
};
