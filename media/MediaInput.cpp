// MediaInput: opening media files and decoding sound tracks with FFmpeg.
#include "media/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeveloperLog.h"

namespace media {

namespace {

// The buffer FFmpeg reads the file through.
constexpr int kReadBuffer = 32 * 1024;
// What opening a file may read in all: the header, probing and what the
// demuxer skips on the way; reading ends there as at the end of the file.
constexpr std::int64_t kProbeReadLimit = 4 * kProbeBytes;

// An opened regular file, read for FFmpeg by the callbacks below.
struct FileSource {
  int fd = -1;
  std::int64_t size = 0;
  std::int64_t bytes_read = 0;
  std::int64_t read_limit = INT64_MAX;
  const std::atomic<bool>* stop = nullptr;

  ~FileSource() {
    if (fd >= 0) close(fd);
  }
};

int InterruptWhenStopped(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

// Hands FFmpeg up to `size` bytes. The stop flag is checked before the limit, so a stopped player
// gets AVERROR_EXIT rather than a plain end of file. The limit is checked before each read, so the
// total can pass it by at most one request (at most kReadBuffer, 32 KiB). The loop repeats only
// when a signal interrupts read (EINTR).
int ReadFile(void* opaque, std::uint8_t* buffer, int size) {
  auto* source = static_cast<FileSource*>(opaque);
  for (;;) {
    if (source->stop->load()) return AVERROR_EXIT;
    if (source->bytes_read >= source->read_limit) return AVERROR_EOF;
    const ssize_t got = read(source->fd, buffer, static_cast<std::size_t>(size));
    if (got > 0) {
      source->bytes_read += got;
      return static_cast<int>(got);
    }
    // A zero-byte read is the file's real end.
    if (got == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

// AVSEEK_SIZE only asks for the size, which is answered from fstat without moving. AVSEEK_FORCE is
// masked off because lseek knows only SEEK_SET, SEEK_CUR and SEEK_END. Seeking leaves bytes_read
// alone, so the read limit counts bytes read, not the position in the file.
std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<FileSource*>(opaque);
  if (whence & AVSEEK_SIZE) return source->size;
  const off_t at = lseek(source->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

void LogMediaFile(std::string_view path, std::string_view why) {
  developer_log::Write("media file " + std::string(path), why);
}


// Opens `path` if it is a regular file. Opening without blocking means a
// named pipe without a writer is never waited for; it is refused right after.
std::unique_ptr<FileSource> OpenRegularFile(const std::string& path, const std::atomic<bool>& stop) {
  // Every early return below drops `source`, whose destructor closes the descriptor.
  auto source = std::make_unique<FileSource>();
  source->stop = &stop;
  source->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (source->fd < 0) {
    LogMediaFile(path, std::strerror(errno));
    return nullptr;
  }
  struct stat status {};
  if (fstat(source->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    LogMediaFile(path, "not a regular file");
    return nullptr;
  }
  // The descriptor is switched back to blocking reads once it is known to be a regular file; a
  // failure here returns null without a log line.
  const int flags = fcntl(source->fd, F_GETFL);
  if (flags < 0 || fcntl(source->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return nullptr;
  source->size = static_cast<std::int64_t>(status.st_size);
  return source;
}

// The bounds are inclusive: 4000 Hz with 8 channels passes, while 3999 Hz or 9 channels fails.
bool SoundParametersPossible(int sample_rate, int channels) {
  return sample_rate >= kMinSampleRate && sample_rate <= kMaxSampleRate && channels >= 1 && channels <= kMaxChannels;
}

// The area is multiplied in 64 bits. For example, 1920 x 1080 = 2,073,600 fits under 1920 x 1088 =
// 2,088,960, but 4096 x 512 = 2,097,152 is refused even though both sides are allowed.
bool PictureSizePossible(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxVideoSide && height <= kMaxVideoSide &&
         static_cast<std::int64_t>(width) * height <= kMaxVideoPixels;
}

// A null context is ignored. This frees the FileSource (closing its file), then the buffer the
// context holds now, then the context itself.
void FreeReader(AVIOContext* io) {
  if (io == nullptr) return;
  delete static_cast<FileSource*>(io->opaque);
  av_freep(&io->buffer);
  avio_context_free(&io);
}

}  // namespace

std::string FfmpegMessage(int error) {
  char message[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, message, sizeof message);
  return message;
}

// pb is taken before closing, because FFmpeg does not free a reader the caller supplied and
// avformat_close_input clears the context; FreeReader then frees it.
void FormatCloser::operator()(AVFormatContext* context) const {
  AVIOContext* io = context->pb;
  avformat_close_input(&context);
  FreeReader(io);
}
void CodecCloser::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PacketFreer::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FrameFreer::operator()(AVFrame* frame) const { av_frame_free(&frame); }

FormatPtr OpenInput(const std::string& path, const std::atomic<bool>& stop) {
  // FFmpeg's own messages reach a developer who asked for the log.
  av_log_set_level(developer_log::Enabled() ? AV_LOG_ERROR : AV_LOG_QUIET);
  // An empty path, or a player already stopped, opens nothing.
  if (path.empty() || stop.load()) return nullptr;
  std::unique_ptr<FileSource> source = OpenRegularFile(path, stop);
  if (!source) return nullptr;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBuffer));
  if (buffer == nullptr) return nullptr;
  // This is a read-only context: the write flag is 0 and there is no write callback. `source` is
  // the opaque pointer both callbacks receive.
  AVIOContext* io = avio_alloc_context(buffer, kReadBuffer, 0, source.get(), ReadFile, nullptr, SeekFile);
  if (io == nullptr) {
    // Only the buffer needs freeing here; `source` is still owned by its unique_ptr and goes with
    // the return.
    av_free(buffer);
    return nullptr;
  }
  source.release();  // the context's closer frees it from now on
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) {
    FreeReader(io);
    return nullptr;
  }
  context->pb = io;
  context->interrupt_callback.callback = InterruptWhenStopped;
  // The cast only serves the void* slot; InterruptWhenStopped only loads the flag.
  context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&stop);
  context->probesize = kProbeBytes;
  // The format probe is capped at 1 MiB: min(2 MiB, 1 << 20).
  context->format_probesize = static_cast<int>(std::min<std::int64_t>(kProbeBytes, 1 << 20));
  context->max_analyze_duration = kProbeMicros;
  // The duration is not estimated from timestamps.
  context->skip_estimate_duration_from_pts = 1;
  // Probing reads a bounded stretch, whatever the demuxer makes of the file.
  static_cast<FileSource*>(io->opaque)->read_limit = kProbeReadLimit;
  // On failure avformat_open_input frees the context but leaves our reader.
  if (const int opened = avformat_open_input(&context, path.c_str(), nullptr, nullptr); opened < 0) {
    FreeReader(io);
    // After a stop the failure is expected, so it is not logged.
    if (!stop.load()) LogMediaFile(path, FfmpegMessage(opened));
    return nullptr;
  }
  // From here on, FormatCloser frees both the context and the reader.
  FormatPtr input(context);
  // The decoders that probing opens get the same limits as the players' own.
  std::vector<AVDictionary*> options(input->nb_streams, nullptr);
  for (AVDictionary*& stream_options : options) {
    av_dict_set(&stream_options, "threads", "1", 0);
    av_dict_set_int(&stream_options, "max_pixels", kMaxVideoPixels, 0);
  }
  // Each stream gets its own dictionary. A file with no streams passes null instead of an empty
  // array.
  const int found = avformat_find_stream_info(input.get(), options.empty() ? nullptr : options.data());
  for (AVDictionary*& stream_options : options) av_dict_free(&stream_options);
  // The stop is checked before the result, so a stop during probing returns null without a log
  // line.
  if (stop.load()) return nullptr;
  if (found < 0) {
    LogMediaFile(path, FfmpegMessage(found));
    return nullptr;
  }
  // The probing limit is lifted so playback can read the whole file; a player may set its own
  // limit later.
  LimitReading(input.get(), INT64_MAX);
  return input;
}

// The count includes what probing read; it is 0 without a context or reader.
std::int64_t BytesRead(const AVFormatContext* input) {
  if (input == nullptr || input->pb == nullptr) return 0;
  return static_cast<const FileSource*>(input->pb->opaque)->bytes_read;
}

// The limit is a total, not an allowance. For example, after 3 MiB have been read,
// LimitReading(input, 4 MiB) allows about 1 MiB more.
void LimitReading(AVFormatContext* input, std::int64_t limit) {
  if (input == nullptr || input->pb == nullptr) return;
  static_cast<FileSource*>(input->pb->opaque)->read_limit = limit;
}

// Only sound and video streams are checked against the limits; any other stream type goes straight
// to the decoder lookup. The stream's url may be null, hence the empty name in the logs.
CodecPtr OpenDecoder(AVFormatContext* input, int index) {
  if (index < 0 || index >= static_cast<int>(input->nb_streams)) return nullptr;
  const AVCodecParameters* parameters = input->streams[index]->codecpar;
  if (parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
      !SoundParametersPossible(parameters->sample_rate, parameters->ch_layout.nb_channels)) {
    LogMediaFile(input->url ? input->url : "", "its sound (" + std::to_string(parameters->sample_rate) + " Hz, " +
                                                   std::to_string(parameters->ch_layout.nb_channels) +
                                                   " channels) is outside what the game plays");
    return nullptr;
  }
  if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !PictureSizePossible(parameters->width, parameters->height)) {
    LogMediaFile(input->url ? input->url : "", "its pictures (" + std::to_string(parameters->width) + " x " +
                                                   std::to_string(parameters->height) +
                                                   ") are larger than the game shows");
    return nullptr;
  }
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    LogMediaFile(input->url ? input->url : "", std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
    return nullptr;
  }
  CodecPtr decoder(avcodec_alloc_context3(codec));
  // A failure to allocate the context or copy the parameters returns null without a log line.
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) return nullptr;
  // The decoder runs single-threaded with the same pixel cap as the decoders probing opened, and
  // it is given the stream's time base for its packet timestamps.
  decoder->thread_count = 1;
  decoder->max_pixels = kMaxVideoPixels;
  decoder->pkt_timebase = input->streams[index]->time_base;
  if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
    LogMediaFile(input->url ? input->url : "", FfmpegMessage(opened));
    return nullptr;
  }
  return decoder;
}

// Whole mixer frames times two channels, so the count always keeps both channels paired. For
// example, 500,000 µs gives 500000 x 44100 / 1000000 = 22,050 frames, which is 44,100 samples; 10
// µs gives 0.
std::size_t SamplesIn(std::int64_t micros) {
  if (micros <= 0) return 0;
  return static_cast<std::size_t>(micros * kMixRate / 1000000) * kMixChannels;
}

// What this block cannot cover carries over to the next. For example, with skip 5000 and a block
// of 4096, the block is emptied and skip becomes 904.
void SkipLeading(std::vector<float>& samples, std::size_t& skip) {
  const std::size_t dropped = std::min(skip, samples.size());
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(dropped));
  skip -= dropped;
}

// av_frame_alloc may fail; Decode then does nothing.
SoundTrackDecoder::SoundTrackDecoder(CodecPtr decoder) : decoder_(std::move(decoder)), frame_(av_frame_alloc()) {}

SoundTrackDecoder::~SoundTrackDecoder() { swr_free(&resampler_); }

void SoundTrackDecoder::Decode(const AVPacket* packet, std::vector<float>& out) {
  if (!decoder_ || !frame_) return;
  // If sending a real packet fails, the packet is dropped. A null flush still drains whatever
  // frames the decoder holds, even when the send is refused.
  if (avcodec_send_packet(decoder_.get(), packet) < 0 && packet != nullptr) return;
  // Every frame the packet yields is converted until the decoder asks for more input or ends. A
  // frame Convert refuses simply adds nothing.
  while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
    Convert(frame_.get(), out);
    av_frame_unref(frame_.get());
  }
}

bool SoundTrackDecoder::Convert(const AVFrame* frame, std::vector<float>& out) {
  const int channels = frame->ch_layout.nb_channels;
  if (frame->nb_samples <= 0 || frame->nb_samples > kMaxFrameSamples ||
      !SoundParametersPossible(frame->sample_rate, channels) || frame->format < 0) {
    return false;
  }
  // Only a native-order layout has a mask; any other order falls back to the default layout for
  // that channel count.
  const std::uint64_t mask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
  // The resampler is rebuilt only when the input changes, so a file whose frames all share one
  // rate, format and layout sets it up once.
  if (resampler_ == nullptr || frame->sample_rate != in_rate_ || frame->format != in_format_ ||
      channels != in_channels_ || mask != in_layout_mask_) {
    swr_free(&resampler_);
    AVChannelLayout in_layout;
    if (mask != 0) {
      av_channel_layout_from_mask(&in_layout, mask);
    } else {
      av_channel_layout_default(&in_layout, channels);
    }
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, kMixChannels);
    // The output is packed (interleaved) float, stereo, at the mixer's rate.
    const int status = swr_alloc_set_opts2(&resampler_, &out_layout, AV_SAMPLE_FMT_FLT, kMixRate, &in_layout,
                                           static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                           nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    // On failure the resampler is freed and the remembered input is left as it was, so the next
    // frame tries the setup again.
    if (status < 0 || swr_init(resampler_) < 0) {
      swr_free(&resampler_);
      return false;
    }
    in_rate_ = frame->sample_rate;
    in_format_ = frame->format;
    in_channels_ = channels;
    in_layout_mask_ = mask;
  }
  // With the rate and frame size checked above, a frame never yields more
  // than about 12 output samples per input sample; the cap holds whatever
  // the resampler says.
  constexpr std::int64_t kMaxOut = static_cast<std::int64_t>(kMaxFrameSamples) * kMixRate / kMinSampleRate + 4096;
  // The room is capped at 65536 x 44100 / 4000 + 4096 = 726,630 frames. A negative estimate from
  // swr_get_out_samples leaves no room and refuses the frame.
  const int room = static_cast<int>(std::min<std::int64_t>(swr_get_out_samples(resampler_, frame->nb_samples), kMaxOut));
  if (room <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(room) * kMixChannels);
  // The pointer is taken after the resize, so it points into the grown storage.
  auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
  const int written = swr_convert(resampler_, &target, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
  // The vector is trimmed back to the frames actually written; an error trims it back to where it
  // started.
  out.resize(start + static_cast<std::size_t>(std::max(written, 0)) * kMixChannels);
  return written > 0;
}

}  // namespace media
