// FFmpeg's libraries, loaded when the game first uses one of them.
//
// Loading FFmpeg's five libraries brings in about a hundred more (codecs,
// their dependencies), and the dynamic loader's work on them was most of the
// time between the program's start and its first window. So the game links
// none of them: this file defines each FFmpeg function the media layer calls,
// with FFmpeg's own declaration, and the first call of any of them loads the
// libraries (by the major versions the game was built against) on whatever
// thread makes it, which for the game is after the intro's window is on
// screen, usually on a media worker. Each function then calls the library's
// own. A library that cannot be loaded ends the program with a clear message,
// as the dynamic loader would have refused to start it.
//
// A function the media layer starts to call must be added below: until it is,
// the program does not link.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace {

#define BRENNOK_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// Dependencies first: a function is looked up in each library in this order.
constexpr std::array kLibraries{
    BRENNOK_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),         BRENNOK_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    BRENNOK_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),       BRENNOK_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    BRENNOK_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

[[noreturn]] void CannotLoad(const char* what, const char* error) {
  std::fprintf(stderr, "brennok: cannot load FFmpeg's %s: %s\n", what, error ? error : "unknown error");
  std::fflush(stderr);
  _exit(1);
}

using Handles = std::array<void*, kLibraries.size()>;

Handles Load() {
  Handles handles{};
  for (std::size_t i = 0; i < kLibraries.size(); ++i) {
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) CannotLoad(kLibraries[i], dlerror());
  }
  return handles;
}

// The library's own function `name`; loads the libraries the first time.
void* Symbol(const char* name) {
  static const Handles handles = Load();
  for (void* handle : handles)
    if (void* symbol = dlsym(handle, name)) return symbol;
  CannotLoad(name, "no such function in its libraries");
}

}  // namespace

// Defines `name` as a call of the library's function of that name, looked up once.
#define FORWARD(result, name, parameters, arguments)                                   \
  extern "C" result name parameters {                                                  \
    static const auto function = reinterpret_cast<decltype(&name)>(Symbol(#name)); \
    return function arguments;                                                         \
  }

FORWARD(AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
FORWARD(void, av_audio_fifo_free, (AVAudioFifo *af), (af))
FORWARD(int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
FORWARD(int, av_audio_fifo_size, (AVAudioFifo *af), (af))
FORWARD(int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
FORWARD(int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
FORWARD(void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
FORWARD(int, av_channel_layout_from_mask, (AVChannelLayout *channel_layout, uint64_t mask), (channel_layout, mask))
FORWARD(void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
FORWARD(void, av_dict_free, (AVDictionary **m), (m))
FORWARD(int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
FORWARD(int, av_dict_set_int, (AVDictionary **pm, const char *key, int64_t value, int flags), (pm, key, value, flags))
FORWARD(int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
FORWARD(AVFrame *, av_frame_alloc, (void), ())
FORWARD(void, av_frame_free, (AVFrame **frame), (frame))
FORWARD(int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
FORWARD(int, av_frame_make_writable, (AVFrame *frame), (frame))
FORWARD(void, av_frame_move_ref, (AVFrame *dst, AVFrame *src), (dst, src))
FORWARD(void, av_frame_unref, (AVFrame *frame), (frame))
FORWARD(void, av_free, (void *ptr), (ptr))
FORWARD(void, av_freep, (void *ptr), (ptr))
FORWARD(int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
FORWARD(void, av_log_set_level, (int level), (level))
FORWARD(void *, av_malloc, (size_t size), (size))
FORWARD(AVPacket *, av_packet_alloc, (void), ())
FORWARD(void, av_packet_free, (AVPacket **pkt), (pkt))
FORWARD(void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
FORWARD(void, av_packet_unref, (AVPacket *pkt), (pkt))
FORWARD(int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
FORWARD(int, av_samples_alloc, (uint8_t **audio_data, int *linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align), (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
FORWARD(int, av_samples_set_silence, (uint8_t **audio_data, int offset, int nb_samples, int nb_channels, enum AVSampleFormat sample_fmt), (audio_data, offset, nb_samples, nb_channels, sample_fmt))
FORWARD(int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
FORWARD(int, av_write_trailer, (AVFormatContext *s), (s))
FORWARD(AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
FORWARD(const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
FORWARD(const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
FORWARD(void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
FORWARD(const char *, avcodec_get_name, (enum AVCodecID id), (id))
FORWARD(int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
FORWARD(int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
FORWARD(int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
FORWARD(int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
FORWARD(int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
FORWARD(int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
FORWARD(int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
FORWARD(AVFormatContext *, avformat_alloc_context, (void), ())
FORWARD(int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
FORWARD(void, avformat_close_input, (AVFormatContext **s), (s))
FORWARD(int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
FORWARD(void, avformat_free_context, (AVFormatContext *s), (s))
FORWARD(AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
FORWARD(int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
FORWARD(int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
FORWARD(AVIOContext *, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
FORWARD(int, avio_closep, (AVIOContext **s), (s))
FORWARD(void, avio_context_free, (AVIOContext **s), (s))
FORWARD(int, avio_open, (AVIOContext **s, const char *url, int flags), (s, url, flags))
FORWARD(int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
FORWARD(int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count), (s, out, out_count, in, in_count))
FORWARD(void, swr_free, (struct SwrContext **s), (s))
FORWARD(int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples))
FORWARD(int, swr_init, (struct SwrContext *s), (s))
FORWARD(void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
FORWARD(struct SwsContext *, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
FORWARD(int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
