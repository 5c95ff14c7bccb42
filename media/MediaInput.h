// MediaInput: an opened media file and the decoding of its sound track.
//
// Wraps FFmpeg's demuxer and audio decoder for the players. Opening checks a
// stop flag through FFmpeg's interrupt callback, so a player told to stop is
// never held up by a slow or hostile file. Decoded sound comes out as
// interleaved stereo float samples at the mixer's rate, whatever the file
// holds. Every failure (no such file, garbage, no sound track) shows as a
// null pointer or as no samples, never as an error.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace media {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

struct FormatCloser {
  void operator()(AVFormatContext* context) const;
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const;
};
struct PacketFreer {
  void operator()(AVPacket* packet) const;
};
struct FrameFreer {
  void operator()(AVFrame* frame) const;
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// Opens `path` and reads its stream information; null on any failure or once
// `stop` is set. `stop` must outlive the returned context. FFmpeg's messages
// are switched off first: the game keeps the terminal quiet.
FormatPtr OpenInput(const std::string& path, const std::atomic<bool>& stop);

// Opens a decoder for stream `index` of `input`; null if it has none.
CodecPtr OpenDecoder(AVFormatContext* input, int index);

// Turns the packets of one sound track into mixer samples.
class SoundTrackDecoder {
 public:
  explicit SoundTrackDecoder(CodecPtr decoder);
  ~SoundTrackDecoder();
  SoundTrackDecoder(const SoundTrackDecoder&) = delete;
  SoundTrackDecoder& operator=(const SoundTrackDecoder&) = delete;

  // Decodes `packet` (null flushes the decoder at the end of the file) and
  // appends the samples it yields to `out`. Broken packets yield nothing.
  void Decode(const AVPacket* packet, std::vector<float>& out);

 private:
  bool Convert(const AVFrame* frame, std::vector<float>& out);

  CodecPtr decoder_;
  FramePtr frame_;
  SwrContext* resampler_ = nullptr;
  // The input format the resampler was set up for.
  int in_rate_ = 0;
  int in_format_ = -1;
  int in_channels_ = 0;
  std::uint64_t in_layout_mask_ = 0;
};

}  // namespace media
