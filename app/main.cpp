// brennok: the game's executable.
//
// Real windows through SDL, real sound and video, one Game; the intro starts
// the run and the event loop goes on until a screen ends the program. A copy
// started while another runs ends in the intro's start-up, before any window
// shows. The bare-name sounds are looked up in the current directory, so the
// program is started from its own folder (the launcher and the run script do
// so).
#include <cstdio>

#include "assets/Pictures.h"
#include "app/Game.h"
#include "media/PlaybackMedia.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/WindowSystem.h"

int main() {
  SdlBackend backend;
  if (!backend.Ready()) {
    std::fputs("brennok: no display to open the windows on\n", stderr);
    return 1;
  }
  backend.SetIcon(assets::Get("Form1", "icon48mask"), assets::Get("Form1", "icon48"));
  WindowSystem windows(backend);
  media::PlaybackMedia media;
  Game game(windows, media);
  game.Start();
  backend.Run(windows);
  return 0;
}
