// Export: a replay written as a video file (brennok --export FILE OUT).
//
// The replay runs twice on the headless backend's virtual clock, with no
// window: once with its media written down, which checks it and finds its
// length, then with the real decoders and mixer (media/ExportMedia.h) while
// FramePacer takes a picture every 1/30 s of game time. Each picture is the
// desktop rectangle the game's windows share (the battle window's place),
// with every window shown then painted at its place, the later one over the
// earlier (the shop over the battle), at the scale asked for; the sound is
// the game's mix, at the volume asked for. media/VideoExport.h writes both.
//
// The video is written under a temporary name in OUT's folder
// (".OUT.XXXXXX") and renamed to OUT only once it is whole; a failure, or
// SIGINT or SIGTERM, removes it. A progress line on standard error says how
// far it has come, how long it took and about how long is left.
#pragma once

#include <ostream>
#include <string>

struct ExportRequest {
  std::string replay;          // the replay or script to run
  std::string video;           // the file to write
  std::string program_folder;  // where the game's media lie
  int scale = 1;
  int volume = 100;
  bool muted = false;
};

// Writes the video; returns the exit status: 0 when it was written; 1 when
// the replay cannot be read or the video cannot be written (an output
// folder that does not exist, an encoder FFmpeg lacks); 2 for a video name
// without a known extension or a replay line that cannot run; 3 for a
// drift; 128 + the signal when SIGINT or SIGTERM stopped it. Messages go to
// `errors`, the progress to standard error.
int ExportReplay(const ExportRequest& request, std::ostream& errors);
