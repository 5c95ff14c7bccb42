// MediaInput: an opened media file and the decoding of its sound track.
//
// Wraps FFmpeg's demuxer and audio decoder for the players. Only a regular
// file is opened: a named pipe, a device or a folder counts as a broken file,
// so nothing ever waits for a writer that never comes. The file is read
// through the game's own reader, which gives up as soon as the player's stop
// flag is set, and FFmpeg's interrupt callback checks the same flag, so a
// player told to stop is never held up by a slow or hostile file. Probing
// reads a bounded amount, and a file whose streams lie outside what any sound
// or video of the game can be (the limits below) counts as broken.
//
// Decoded sound comes out as interleaved stereo float samples at the mixer's
// rate, whatever the file holds, and never more than a bounded amount per
// decoded frame, whatever the file claims. Every failure (no such file,
// garbage, no sound track) shows as a null pointer or as no samples, never as
// an error.
#pragma once

#include <atomic>
#include <cstddef>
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

// What a sound or video of the game can be; anything beyond is a broken file.
constexpr int kMinSampleRate = 4000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 8;
// Input samples of one decoded sound frame (real files: 1152 for mp3, a few
// thousand for wave files).
constexpr int kMaxFrameSamples = 1 << 16;
constexpr int kMaxVideoSide = 4096;
// Pixels of one picture: a full HD picture at most, which keeps a video's
// decoder and its converted pictures within a few tens of megabytes.
constexpr std::int64_t kMaxVideoPixels = 1920 * 1088;
// What probing may read of a file to find its streams.
constexpr std::int64_t kProbeBytes = 2 << 20;
constexpr std::int64_t kProbeMicros = 5'000'000;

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

// FFmpeg's words for its error code `error`.
std::string FfmpegMessage(int error);

// Opens the regular file `path` and reads its stream information; null on any
// failure or once `stop` is set. `stop` must outlive the returned context.
// FFmpeg's messages are switched off first: the game keeps the terminal quiet.
FormatPtr OpenInput(const std::string& path, const std::atomic<bool>& stop);

// Bytes read from the file of `input` so far.
std::int64_t BytesRead(const AVFormatContext* input);

// From now on, reading the file of `input` ends (as at the end of the file)
// once `limit` bytes have been read in all.
void LimitReading(AVFormatContext* input, std::int64_t limit);

// Opens a decoder for stream `index` of `input`; null if it has none, or if
// the stream's rate, channels or picture size lie outside the limits above.
CodecPtr OpenDecoder(AVFormatContext* input, int index);

// The mixer samples (both channels) in `micros` of sound; none for less than nothing.
std::size_t SamplesIn(std::int64_t micros);

// A sound that starts late: drops up to `skip` samples from the front of
// `samples` and counts them off `skip`.
void SkipLeading(std::vector<float>& samples, std::size_t& skip);

// Turns the packets of one sound track into mixer samples.
class SoundTrackDecoder {
 public:
  explicit SoundTrackDecoder(CodecPtr decoder);
  ~SoundTrackDecoder();
  SoundTrackDecoder(const SoundTrackDecoder&) = delete;
  SoundTrackDecoder& operator=(const SoundTrackDecoder&) = delete;

  // Decodes `packet` (null flushes the decoder at the end of the file) and
  // appends the samples it yields to `out`. Broken packets yield nothing, and
  // so do frames outside the limits above.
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
