// VideoExport: FFmpeg's encoders and muxer behind pictures and mixer sound.
#include "media/VideoExport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "media/MediaInput.h"
#include "platform/DeveloperLog.h"

namespace media {

namespace {

// The encoder choices for one kind of export, read by Open.
struct Codecs {
  std::vector<const char*> video;  // the first FFmpeg has wins
  const char* sound;
  AVPixelFormat pixels;
  AVSampleFormat samples;
  // The rate the sound encoder is opened at; the resampler turns kMixRate into it.
  int sample_rate;
  // Encoder options, as FFmpeg's command line takes them.
  std::vector<std::pair<const char*, const char*>> video_options;
  // Zero leaves the encoder's own bit rate in place.
  std::int64_t sound_bit_rate;
};

// A value outside the three kinds falls through to a value-initialised Codecs.
Codecs CodecsFor(ExportKind kind) {
  switch (kind) {
    case ExportKind::kWebm:
      // Real-time speed with constant quality: the game's pictures are flat
      // colours that VP9 packs small even at its fastest.
      return {{"libvpx-vp9"}, "libopus", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_S16, 48000,
              {{"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}, {"crf", "30"}, {"b", "0"}},
              96000};
    case ExportKind::kMp4:
      // libx264 is tried first and mpeg4 second; mpeg4 ignores "crf", so Open gives it a fixed
      // quantiser instead.
      return {{"libx264", "mpeg4"}, "aac", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLTP, kMixRate,
              {{"preset", "veryfast"}, {"crf", "20"}}, 160000};
    case ExportKind::kLossless:
      // The picture format is the one pictures arrive in, and the samples are the mixer's own S16
      // at kMixRate, so the scaler and the resampler only copy.
      return {{"ffv1"}, "flac", AV_PIX_FMT_BGR0, AV_SAMPLE_FMT_S16, kMixRate, {{"slices", "4"}}, 0};
  }
  return {};
}

}  // namespace

// "clip.MP4" gives "mp4" and so kMp4. "dir.v/clip" gives none, because a dot before the last '/'
// belongs to a folder. "clip." gives an empty extension and so none.
std::optional<ExportKind> ExportKindFor(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "webm") return ExportKind::kWebm;
  if (extension == "mp4") return ExportKind::kMp4;
  if (extension == "mkv") return ExportKind::kLossless;
  return std::nullopt;
}

// Owns every FFmpeg object of one export. An early return from Open drops it half built, and the
// destructor frees whatever was made.
struct VideoExport::Parts {
  AVFormatContext* output = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* sound_stream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;  // converted sound waiting for a whole encoder frame
  AVFrame* picture = nullptr;
  AVFrame* samples = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t pictures = 0;       // pictures sent so far
  std::int64_t sound_samples = 0;  // sound frames sent so far, at the encoder's rate

  // The free calls here accept objects that were never made; only the fifo and the output need the
  // checks. An output still open (Finish not reached) is closed here; after Finish, pb is null and
  // is not closed again.
  ~Parts() {
    av_packet_free(&packet);
    av_frame_free(&samples);
    av_frame_free(&picture);
    if (fifo) av_audio_fifo_free(fifo);
    swr_free(&resampler);
    sws_freeContext(scaler);
    avcodec_free_context(&sound);
    avcodec_free_context(&video);
    if (output) {
      if (output->pb) avio_closep(&output->pb);
      avformat_free_context(output);
    }
  }

  // Hands every packet `codec` has ready to the muxer; false on an error.
  bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
    // EAGAIN means the encoder needs more input; EOF comes after a flush. Both end the loop
    // without an error.
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) {
        error = "cannot encode: " + FfmpegMessage(got);
        return false;
      }
      // Packets carry the codec's time base (1/fps or 1/sample rate). The muxer may have changed
      // the stream's own when the header was written, so they are rescaled.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (const int written = av_interleaved_write_frame(output, packet); written < 0) {
        error = "cannot write the video file: " + FfmpegMessage(written);
        return false;
      }
    }
  }

  // A null frame puts the encoder into draining; Finish uses that to get its delayed packets.
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
    if (const int sent = avcodec_send_frame(codec, frame); sent < 0) {
      error = "cannot encode: " + FfmpegMessage(sent);
      return false;
    }
    return Drain(codec, stream, error);
  }

  // Encodes whole encoder frames of the held sound; with `all`, the rest too
  // (the last frame may be short when the encoder allows, else it is padded).
  bool EncodeSound(bool all, std::string& error) {
    // A frame size of 0 means the encoder takes any count; the sound is then handed over in chunks
    // of 1024.
    const int frame_size = sound->frame_size > 0 ? sound->frame_size : 1024;
    const bool short_last = (sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    while (av_audio_fifo_size(fifo) >= frame_size || (all && av_audio_fifo_size(fifo) > 0)) {
      const int count = std::min(frame_size, av_audio_fifo_size(fifo));
      av_frame_unref(samples);
      samples->format = sound->sample_fmt;
      samples->sample_rate = sound->sample_rate;
      // With a frame size of 1024 and 300 samples left at the end, an encoder that allows a short
      // last frame gets 300; any other gets 1024, of which the last 724 are the silence written
      // below.
      samples->nb_samples = short_last ? count : frame_size;
      av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
      if (av_frame_get_buffer(samples, 0) < 0) {
        error = "out of memory for the sound";
        return false;
      }
      av_samples_set_silence(samples->extended_data, 0, samples->nb_samples, sound->ch_layout.nb_channels,
                             sound->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(samples->extended_data), count);
      // The sound time base is 1/sample rate, so pts counts samples, padding included.
      samples->pts = sound_samples;
      sound_samples += samples->nb_samples;
      if (!Send(sound, sound_stream, samples, error)) return false;
    }
    return true;
  }
};

// The steps run in this order because each needs the one before: the output context, the opened
// encoders (an encoder with a global header makes its extradata when opened), the streams copied
// from them, the converters, and only then the file. A missing encoder therefore leaves no file
// behind.
std::unique_ptr<VideoExport> VideoExport::Open(const std::string& path, ExportKind kind, int width, int height,
                                               int frames_per_second, std::string& error) {
  // FFmpeg's own messages reach a developer who asked for the log; the
  // errors that matter come back as the message.
  av_log_set_level(developer_log::Enabled() ? AV_LOG_ERROR : AV_LOG_QUIET);
  const Codecs codecs = CodecsFor(kind);
  auto parts = std::make_unique<Parts>();
  const char* container = kind == ExportKind::kWebm ? "webm" : kind == ExportKind::kMp4 ? "mp4" : "matroska";
  if (avformat_alloc_output_context2(&parts->output, nullptr, container, nullptr) < 0 || !parts->output) {
    error = std::string("FFmpeg cannot write ") + container + " files";
    return nullptr;
  }
  const AVCodec* video_codec = nullptr;
  // The first name FFmpeg knows wins.
  for (const char* name : codecs.video)
    if ((video_codec = avcodec_find_encoder_by_name(name))) break;
  const AVCodec* sound_codec = avcodec_find_encoder_by_name(codecs.sound);
  if (!video_codec || !sound_codec) {
    // When the picture encoder is the one missing, the message names the first choice for it.
    error = std::string("FFmpeg has no encoder ") + (video_codec ? codecs.sound : codecs.video.front()) +
            " for this kind of file";
    return nullptr;
  }
  // Containers that keep codec headers once, outside the packets, need the encoders to put them in
  // extradata.
  const bool global_header = (parts->output->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  parts->video = avcodec_alloc_context3(video_codec);
  parts->sound = avcodec_alloc_context3(sound_codec);
  parts->picture = av_frame_alloc();
  parts->samples = av_frame_alloc();
  parts->packet = av_packet_alloc();
  if (!parts->video || !parts->sound || !parts->picture || !parts->samples || !parts->packet) {
    error = "out of memory for the encoders";
    return nullptr;
  }
  AVCodecContext* video = parts->video;
  video->width = width;
  video->height = height;
  video->pix_fmt = codecs.pixels;
  // With a time base of 1/fps, a picture's pts is simply its number.
  video->time_base = {1, frames_per_second};
  video->framerate = {frames_per_second, 1};
  // A key frame every five seconds: 150 pictures at 30 per second.
  video->gop_size = frames_per_second * 5;
  video->thread_count = 2;
  if (global_header) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* video_options = nullptr;
  for (const auto& [key, value] : codecs.video_options) av_dict_set(&video_options, key, value, 0);
  // The encoder without a rate factor gets a fixed fine quantiser instead.
  if (std::string_view(video_codec->name) == "mpeg4") {
    video->flags |= AV_CODEC_FLAG_QSCALE;
    // A fixed quantiser of 3, expressed in lambda units as FFmpeg expects.
    video->global_quality = FF_QP2LAMBDA * 3;
  }
  // avcodec_open2 consumes the options the encoder knows and leaves the rest in the dictionary,
  // which is freed right after.
  const int video_opened = avcodec_open2(video, video_codec, &video_options);
  av_dict_free(&video_options);
  if (video_opened < 0) {
    error = std::string("cannot open the encoder ") + video_codec->name + ": " + FfmpegMessage(video_opened);
    return nullptr;
  }

  AVCodecContext* sound = parts->sound;
  sound->sample_fmt = codecs.samples;
  sound->sample_rate = codecs.sample_rate;
  av_channel_layout_default(&sound->ch_layout, kMixChannels);
  sound->time_base = {1, codecs.sample_rate};
  if (codecs.sound_bit_rate > 0) sound->bit_rate = codecs.sound_bit_rate;
  if (global_header) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int opened = avcodec_open2(sound, sound_codec, nullptr); opened < 0) {
    error = std::string("cannot open the encoder ") + sound_codec->name + ": " + FfmpegMessage(opened);
    return nullptr;
  }

  // The video stream is made first, so it gets index 0 and the sound gets index 1.
  parts->video_stream = avformat_new_stream(parts->output, nullptr);
  parts->sound_stream = avformat_new_stream(parts->output, nullptr);
  if (!parts->video_stream || !parts->sound_stream ||
      avcodec_parameters_from_context(parts->video_stream->codecpar, video) < 0 ||
      avcodec_parameters_from_context(parts->sound_stream->codecpar, sound) < 0) {
    error = "cannot set up the video file's streams";
    return nullptr;
  }
  parts->video_stream->time_base = video->time_base;
  parts->sound_stream->time_base = sound->time_base;

  AVChannelLayout stereo{};
  av_channel_layout_default(&stereo, kMixChannels);
  // The mixer's interleaved stereo S16 at kMixRate goes to the encoder's format, layout and rate:
  // to planar float for AAC, and to 48 kHz for Opus.
  const int resampler_made = swr_alloc_set_opts2(&parts->resampler, &sound->ch_layout, sound->sample_fmt,
                                                 sound->sample_rate, &stereo, AV_SAMPLE_FMT_S16, kMixRate, 0, nullptr);
  av_channel_layout_uninit(&stereo);
  // 4096 is only the starting room; writing to the fifo grows it as needed.
  parts->fifo = av_audio_fifo_alloc(sound->sample_fmt, kMixChannels, 4096);
  // The source and target sizes are equal, so only the pixel format changes, and point sampling is
  // enough.
  parts->scaler = sws_getCachedContext(nullptr, width, height, AV_PIX_FMT_BGR0, width, height, codecs.pixels,
                                       SWS_POINT, nullptr, nullptr, nullptr);
  if (resampler_made < 0 || swr_init(parts->resampler) < 0 || !parts->fifo || !parts->scaler) {
    error = "cannot set up the conversion of pictures and sound";
    return nullptr;
  }
  // One picture buffer is allocated here and reused for every picture.
  parts->picture->format = codecs.pixels;
  parts->picture->width = width;
  parts->picture->height = height;
  if (av_frame_get_buffer(parts->picture, 0) < 0) {
    error = "out of memory for the pictures";
    return nullptr;
  }

  if (const int opened = avio_open(&parts->output->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0) {
    error = "cannot write " + path + ": " + FfmpegMessage(opened);
    return nullptr;
  }
  if (const int written = avformat_write_header(parts->output, nullptr); written < 0) {
    error = "cannot write " + path + ": " + FfmpegMessage(written);
    return nullptr;
  }
  return std::unique_ptr<VideoExport>(new VideoExport(std::move(parts)));
}

VideoExport::VideoExport(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

VideoExport::~VideoExport() = default;

bool VideoExport::AddPicture(const Picture& picture) {
  AVFrame* frame = parts_->picture;
  if (picture.width != frame->width || picture.height != frame->height) {
    error_ = "a picture of the wrong size";
    return false;
  }
  // If the encoder still holds a reference to the last picture, this gives the frame a buffer of
  // its own before it is overwritten.
  if (av_frame_make_writable(frame) < 0) {
    error_ = "out of memory for the pictures";
    return false;
  }
  const auto* source = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
  const std::uint8_t* const planes[] = {source};
  // The pictures are rows of four-byte pixels with no gap between rows.
  const int strides[] = {picture.width * 4};
  sws_scale(parts_->scaler, planes, strides, 0, picture.height, frame->data, frame->linesize);
  frame->pts = parts_->pictures++;
  return parts_->Send(parts_->video, parts_->video_stream, frame, error_);
}

bool VideoExport::AddSound(const std::int16_t* samples, std::size_t frames) {
  if (frames == 0) return true;
  const int in = static_cast<int>(frames);
  // The most frames the conversion can give: these input frames plus any the resampler is holding.
  const int room = swr_get_out_samples(parts_->resampler, in);
  std::vector<std::uint8_t*> planes(kMixChannels, nullptr);
  // av_samples_alloc makes one block for all planes, so freeing planes[0] frees all of them.
  if (room < 0 || av_samples_alloc(planes.data(), nullptr, kMixChannels, room, parts_->sound->sample_fmt, 0) < 0) {
    error_ = "out of memory for the sound";
    return false;
  }
  const auto* input = reinterpret_cast<const std::uint8_t*>(samples);
  // The resampler may return fewer than `room` frames and keep the rest for the next call.
  const int converted = swr_convert(parts_->resampler, planes.data(), room, &input, in);
  const bool kept =
      converted >= 0 && av_audio_fifo_write(parts_->fifo, reinterpret_cast<void**>(planes.data()), converted) == converted;
  av_freep(&planes[0]);
  if (!kept) {
    error_ = "cannot convert the sound";
    return false;
  }
  // Only whole encoder frames are sent; the remainder waits in the fifo for the next call or for
  // Finish.
  return parts_->EncodeSound(false, error_);
}

bool VideoExport::Finish() {
  // What the resampler still holds, then the rest of the sound, then both
  // encoders' delayed packets.
  std::vector<std::uint8_t*> planes(kMixChannels, nullptr);
  // With no input, this asks how much the resampler still holds.
  const int room = swr_get_out_samples(parts_->resampler, 0);
  if (room > 0 && av_samples_alloc(planes.data(), nullptr, kMixChannels, room, parts_->sound->sample_fmt, 0) >= 0) {
    const int flushed = swr_convert(parts_->resampler, planes.data(), room, nullptr, 0);
    if (flushed > 0) av_audio_fifo_write(parts_->fifo, reinterpret_cast<void**>(planes.data()), flushed);
    av_freep(&planes[0]);
  }
  // The sound encoder is flushed only after the fifo is empty, so that no held samples come after
  // its end; the video is flushed last.
  if (!parts_->EncodeSound(true, error_) || !parts_->Send(parts_->sound, parts_->sound_stream, nullptr, error_) ||
      !parts_->Send(parts_->video, parts_->video_stream, nullptr, error_))
    return false;
  if (const int written = av_write_trailer(parts_->output); written < 0) {
    error_ = "cannot finish the video file: " + FfmpegMessage(written);
    return false;
  }
  // Closing sets pb to null, so the destructor does not close the file a second time. A write that
  // fails only when the file is closed is reported here.
  if (const int closed = avio_closep(&parts_->output->pb); closed < 0) {
    error_ = "cannot finish the video file: " + FfmpegMessage(closed);
    return false;
  }
  return true;
}

}  // namespace media
