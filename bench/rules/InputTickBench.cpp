// The input tick and the damage tick per call, in the situations a battle
// spends its time in: standing, walking, and firing at an enemy.
#include <benchmark/benchmark.h>

#include "core/Form5.h"
#include "core/Game.h"
#include "media/RecordingMedia.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"

namespace {

enum class Situation { Standing, WalkingLeft, Firing };

void RunInputTicks(benchmark::State& bench, Situation situation) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  media::RecordingMedia media(".");
  Game game(windows, media);
  game.Form5.Show();
  Form5& form = *game.Form5.Get();
  GameState& s = game.state;
  s.PlayerActed = 1;  // the frame tick has taken the player over
  if (situation == Situation::WalkingLeft) backend.SetKey('A', true);
  if (situation == Situation::Firing) {
    s.MouseHeld = 1;
    s.TriggerState = 2;  // cooling down: the sound is not what is measured
  }
  for (auto _ : bench) {
    s.PlayerX = 420;
    form.Picture1.SetWidth(509);
    form.Timer2_Timer();
  }
  benchmark::DoNotOptimize(s.PlayerX);
  media.TakeCalls();
}

void BM_InputTickStanding(benchmark::State& bench) { RunInputTicks(bench, Situation::Standing); }
void BM_InputTickWalking(benchmark::State& bench) { RunInputTicks(bench, Situation::WalkingLeft); }
void BM_InputTickFiring(benchmark::State& bench) { RunInputTicks(bench, Situation::Firing); }

void BM_DamageTickFiringAtTwoEnemies(benchmark::State& bench) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  media::RecordingMedia media(".");
  Game game(windows, media);
  game.Form5.Show();
  Form5& form = *game.Form5.Get();
  GameState& s = game.state;
  s.ThugX = s.BruiserX = 300;
  s.MouseHeld = 1;
  s.ThugHovered = s.BruiserHovered = 1;
  for (auto _ : bench) {
    s.ThugHp = s.BruiserHp = 1000;
    form.Timer6_Timer();
  }
  benchmark::DoNotOptimize(s.ThugHp);
}

BENCHMARK(BM_InputTickStanding)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_InputTickWalking)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_InputTickFiring)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DamageTickFiringAtTwoEnemies)->Unit(benchmark::kNanosecond);

}  // namespace
