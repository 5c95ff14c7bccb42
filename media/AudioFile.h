// AudioFile: a sound file decoded a little at a time.
//
// A sound is never decoded whole: the sound board asks for the next stretch
// whenever its voice runs low, so a five-minute music file costs no more
// memory than a short effect. Any kind FFmpeg reads will do (mp3, wav, the
// sound track of a video).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "media/MediaInput.h"

namespace media {

class AudioFile {
 public:
  // Null when the file is missing, unreadable or has no sound track.
  static std::unique_ptr<AudioFile> Open(const std::string& path, const std::atomic<bool>& stop);

  // Appends the samples of the next packet or packets to `out`; false once
  // the file is played out.
  bool DecodeMore(std::vector<float>& out);

 private:
  AudioFile(FormatPtr input, int stream, CodecPtr decoder);

  FormatPtr input_;
  int stream_;
  SoundTrackDecoder decoder_;
  PacketPtr packet_;
  bool ended_ = false;
};

}  // namespace media
