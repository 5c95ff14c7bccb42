// VideoExport: writes pictures and the mixer's sound into a video file.
//
// The kind of file follows the name's extension:
//   .webm  VP9 pictures and Opus sound (48 kHz), the default to share;
//   .mp4   H.264 (or MPEG-4 part 2 when FFmpeg has no H.264 encoder) and AAC;
//   .mkv   FFV1 pictures and FLAC sound, both lossless: every pixel and every
//          sample comes back exactly as it went in.
// Pictures come at a constant rate, each the whole frame (0x00RRGGBB), and
// the sound as the mixer makes it: interleaved stereo 16-bit samples at
// kMixRate, converted for the sound encoder as they come. Every failure
// (no encoder, a folder that cannot be written, a full disk) is an error
// message, never a crash; the file written so far is then the caller's to
// remove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Picture.h"

namespace media {

enum class ExportKind { kWebm, kMp4, kLossless };

// The kind the name's extension asks for (in any case); none for another.
std::optional<ExportKind> ExportKindFor(std::string_view path);

class VideoExport {
 public:
  // Opens `path` (written whole, from its start) for `kind`, with pictures
  // of `width` x `height` (both even) at `frames_per_second`; null, with
  // `error` set, when an encoder is missing or the file cannot be made.
  static std::unique_ptr<VideoExport> Open(const std::string& path, ExportKind kind, int width, int height,
                                           int frames_per_second, std::string& error);
  ~VideoExport();
  VideoExport(const VideoExport&) = delete;
  VideoExport& operator=(const VideoExport&) = delete;

  // The next picture, `width` x `height`; false on an error (Error()).
  bool AddPicture(const Picture& picture);
  // The next `frames` stereo frames of sound; false on an error.
  bool AddSound(const std::int16_t* samples, std::size_t frames);
  // Encodes what is held back and closes the file; false on an error.
  bool Finish();
  const std::string& Error() const { return error_; }

  struct Parts;

 private:
  explicit VideoExport(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
  std::string error_;
};

}  // namespace media
