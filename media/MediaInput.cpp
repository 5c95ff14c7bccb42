// MediaInput: opening media files and decoding sound tracks with FFmpeg.
#include "media/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace media {

namespace {

int InterruptWhenStopped(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

// Stereo frames FFmpeg may hand over for one decoded frame; more is garbage.
constexpr int kMaxFrameSamples = 1 << 20;

}  // namespace

void FormatCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }
void CodecCloser::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PacketFreer::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FrameFreer::operator()(AVFrame* frame) const { av_frame_free(&frame); }

FormatPtr OpenInput(const std::string& path, const std::atomic<bool>& stop) {
  av_log_set_level(AV_LOG_QUIET);
  if (path.empty() || stop.load()) return nullptr;
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) return nullptr;
  context->interrupt_callback.callback = InterruptWhenStopped;
  context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&stop);
  // On failure avformat_open_input frees the context itself.
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  FormatPtr input(context);
  if (avformat_find_stream_info(input.get(), nullptr) < 0 || stop.load()) return nullptr;
  return input;
}

CodecPtr OpenDecoder(AVFormatContext* input, int index) {
  if (index < 0 || index >= static_cast<int>(input->nb_streams)) return nullptr;
  const AVCodecParameters* parameters = input->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) return nullptr;
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) return nullptr;
  decoder->thread_count = 1;
  decoder->pkt_timebase = input->streams[index]->time_base;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
  return decoder;
}

SoundTrackDecoder::SoundTrackDecoder(CodecPtr decoder) : decoder_(std::move(decoder)), frame_(av_frame_alloc()) {}

SoundTrackDecoder::~SoundTrackDecoder() { swr_free(&resampler_); }

void SoundTrackDecoder::Decode(const AVPacket* packet, std::vector<float>& out) {
  if (!decoder_ || !frame_) return;
  if (avcodec_send_packet(decoder_.get(), packet) < 0 && packet != nullptr) return;
  while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
    Convert(frame_.get(), out);
    av_frame_unref(frame_.get());
  }
}

bool SoundTrackDecoder::Convert(const AVFrame* frame, std::vector<float>& out) {
  const int channels = frame->ch_layout.nb_channels;
  if (frame->nb_samples <= 0 || frame->nb_samples > kMaxFrameSamples || frame->sample_rate <= 0 ||
      channels <= 0 || frame->format < 0) {
    return false;
  }
  const std::uint64_t mask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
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
    const int status = swr_alloc_set_opts2(&resampler_, &out_layout, AV_SAMPLE_FMT_FLT, kMixRate, &in_layout,
                                           static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                           nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    if (status < 0 || swr_init(resampler_) < 0) {
      swr_free(&resampler_);
      return false;
    }
    in_rate_ = frame->sample_rate;
    in_format_ = frame->format;
    in_channels_ = channels;
    in_layout_mask_ = mask;
  }
  const int room = swr_get_out_samples(resampler_, frame->nb_samples);
  if (room <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(room) * kMixChannels);
  auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
  const int written = swr_convert(resampler_, &target, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
  out.resize(start + static_cast<std::size_t>(std::max(written, 0)) * kMixChannels);
  return written > 0;
}

}  // namespace media
