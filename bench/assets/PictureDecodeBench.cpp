// What the built-in pictures cost at start-up: decoding each sheet out of the
// linked pack, and all of them, as the first look-ups do.
#include <benchmark/benchmark.h>

#include "assets/Catalogue.h"
#include "assets/SheetDecoder.h"

namespace {

void DecodeOneSheet(benchmark::State& state) {
  const std::string_view sheet = assets::CatalogueSheets()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(sheet));
  std::size_t pixels = 0;
  for (auto _ : state) {
    const assets::DecodedSheet decoded = assets::DecodeSheet(assets::LinkedPicturePack(), sheet);
    pixels = 0;
    for (const auto& picture : decoded.pictures) pixels += picture->pixels.size();
    benchmark::DoNotOptimize(pixels);
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(DecodeOneSheet)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void DecodeAllSheets(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view sheet : assets::CatalogueSheets()) {
      benchmark::DoNotOptimize(assets::DecodeSheet(assets::LinkedPicturePack(), sheet));
    }
  }
  state.counters["pack bytes"] = static_cast<double>(assets::LinkedPicturePack().size());
}
BENCHMARK(DecodeAllSheets)->Unit(benchmark::kMillisecond);

}  // namespace
