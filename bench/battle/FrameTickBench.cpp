// The frame tick with the full scene: the four enemies walking on the canvas,
// the bomb, the blast fire and the player in a pistol pose. Time per tick, in
// the game (no blit observer) and with the simulator's trace observer.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/LoadedBattle.h"

namespace {

// Puts every figure back on the canvas, so every tick draws the whole scene.
void FullScene(GameState& s) {
  s.Wave = 5;
  s.BruteX = 700, s.CrawlerX = 100, s.BruiserX = 250, s.ThugX = 600;
  s.BombX = 300, s.BombY = 365;
  s.BlastActive = 1, s.BlastFrame = 1, s.BlastX = 386, s.BlastY = 278, s.BombState = 0;
  s.MouseHeld = 1, s.GunReady = 1, s.FacingRight = 1;
}

void RunFrameTicks(benchmark::State& bench, bool traced) {
  LoadedBattle battle;
  long long traced_blits = 0;
  if (traced) battle.game.blit_observer = [&](std::string_view, std::string_view, int, int) { ++traced_blits; };
  Form5& form = battle.form();
  for (auto _ : bench) {
    FullScene(battle.state());
    form.Timer1_Timer();
    benchmark::DoNotOptimize(form.GetCanvas()->pixels().pixels.data());
  }
  benchmark::DoNotOptimize(traced_blits);
}

void BM_FrameTickFullScene(benchmark::State& bench) { RunFrameTicks(bench, false); }
void BM_FrameTickFullSceneTraced(benchmark::State& bench) { RunFrameTicks(bench, true); }

BENCHMARK(BM_FrameTickFullScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTickFullSceneTraced)->Unit(benchmark::kMicrosecond);

}  // namespace
