// How fast one core decodes the intro video and turns it into pictures.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <string>

#include "media/MediaInput.h"
#include "media/PictureConverter.h"

namespace {

// Decodes every picture of `path` on the calling thread; returns how many.
int DecodeAll(const std::string& path) {
  std::atomic<bool> stop{false};
  media::FormatPtr input = media::OpenInput(path, stop);
  if (!input) return 0;
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  media::CodecPtr decoder = media::OpenDecoder(input.get(), stream);
  if (!decoder) return 0;
  media::PacketPtr packet(av_packet_alloc());
  media::FramePtr frame(av_frame_alloc());
  media::PictureConverter converter;
  int pictures = 0;
  auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      benchmark::DoNotOptimize(converter.Convert(frame.get()));
      ++pictures;
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0) drain();
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  return pictures;
}

void BM_DecodeIntroVideo(benchmark::State& state) {
  const std::string path = std::string(BRENNOK_MEDIA_DIR) + "/Video/first.wmv";
  std::int64_t pictures = 0;
  for (auto _ : state) pictures += DecodeAll(path);
  if (pictures == 0) state.SkipWithError("the intro video cannot be decoded");
  state.SetItemsProcessed(pictures);
  state.counters["pictures_per_second"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeIntroVideo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
