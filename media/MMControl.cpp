// MMControl: forwards the video control's commands to its video player.
#include "media/MMControl.h"

#include <utility>

MMControl::MMControl(media::MediaSystem& media, std::string name)
    : name_(std::move(name)), player_(media.NewVideoPlayer(name_)) {}

// The player stops its video when it is destroyed.
MMControl::~MMControl() = default;

void MMControl::Command(std::string_view command) {
  if (!player_) return;
  if (command == "open") {
    player_->Open(FileName);
  } else if (command == "play") {
    player_->Play(hWndDisplay);
  } else if (command == "close") {
    player_->Close();
  }
}
