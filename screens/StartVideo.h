// StartVideo: the four steps every screen takes to start a video in a box.
//
// The video control gets the file (the program folder followed by the
// video's path), opens it, is pointed at the picture box's display surface
// and plays. The steps keep this order: the control draws into whatever
// surface it holds when "play" comes.
#pragma once

#include <string>
#include <string_view>

#include "media/MMControl.h"
#include "platform/Control.h"
#include "platform/WindowSystem.h"

inline void StartVideo(MMControl& mm, const WindowSystem& windows, std::string_view path, const PictureBox& box) {
  mm.FileName = windows.AppPath() + std::string(path);
  mm.Command("open");
  mm.hWndDisplay = box.hWnd();
  mm.Command("play");
}
