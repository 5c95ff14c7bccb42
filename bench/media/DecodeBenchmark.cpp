// How fast one core decodes the intro video and turns it into pictures, what
// converting one picture costs at the video's own size and at the size of the
// box that shows it, and what a short sound costs each time it starts (the
// shot, the reload).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <string>
#include <vector>

#include "platform/VideoSurface.h"

#include "media/AudioFile.h"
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
  VideoFrame converted;
  int pictures = 0;
  auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      benchmark::DoNotOptimize(converter.Convert(frame.get(), 0, 0, converted));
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

// A short sound opened and decoded whole, as each shot and reload does.
void BM_StartShortSound(benchmark::State& state, const char* name) {
  const std::string path = std::string(BRENNOK_MEDIA_DIR) + name;
  const std::atomic<bool> stop{false};
  std::vector<float> samples;
  for (auto _ : state) {
    auto file = media::AudioFile::Open(path, stop);
    if (!file) return state.SkipWithError("the sound cannot be opened");
    samples.clear();
    while (file->DecodeMore(samples)) {
    }
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK_CAPTURE(BM_StartShortSound, shot, "/music/gun.wav")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StartShortSound, reload, "/perez.mp3")->Unit(benchmark::kMicrosecond);

// One picture of the intro video converted over and over: at its own size
// (1008 x 496), and at the size of the intro's box (1009 x 497).
void BM_ConvertIntroPicture(benchmark::State& state) {
  std::atomic<bool> stop{false};
  media::FormatPtr input = media::OpenInput(std::string(BRENNOK_MEDIA_DIR) + "/Video/first.wmv", stop);
  const int stream = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  media::CodecPtr decoder = input ? media::OpenDecoder(input.get(), stream) : nullptr;
  media::PacketPtr packet(av_packet_alloc());
  media::FramePtr frame(av_frame_alloc());
  bool decoded = false;
  while (decoder && !decoded && av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
      decoded = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
    av_packet_unref(packet.get());
  }
  if (!decoded) {
    state.SkipWithError("the intro video cannot be decoded");
    return;
  }
  media::PictureConverter converter;
  VideoFrame converted;
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(converter.Convert(frame.get(), width, height, converted));
}
BENCHMARK(BM_ConvertIntroPicture)->Args({1008, 496})->Args({1009, 497})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
