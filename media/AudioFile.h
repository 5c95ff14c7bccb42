// AudioFile: a sound file decoded a little at a time.
//
// A sound is never decoded whole: the sound board asks for the next stretch
// whenever its voice runs low, so a five-minute music file costs no more
// memory than a short effect. Any kind FFmpeg reads will do (mp3, wav, the
// sound track of a video). A file that yields no sound in a long stretch of
// bytes (zeros, garbage, a file that never ends) counts as played out, so it
// cannot keep a worker reading for nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/MediaInput.h"

namespace media {

class AudioFile {
 public:
  // Bytes a file may be read without yielding a single sample.
  static constexpr std::int64_t kSilentBytes = 4 << 20;

  // Null when the file is missing, not a regular file, unreadable or has no
  // playable sound track. `stop` must outlive the file; once it is set,
  // reading ends.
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
  std::int64_t last_sound_at_ = 0;  // bytes read when samples last came out
  bool ended_ = false;
};

}  // namespace media
