// The input tick and the damage tick per call, in the situations a battle
// spends its time in: standing, walking, and firing at an enemy.
#include <benchmark/benchmark.h>

#include "bench/LoadedBattle.h"

namespace {

enum class Situation { Standing, WalkingLeft, Firing };

void RunInputTicks(benchmark::State& bench, Situation situation) {
  LoadedBattle battle;
  Form5& form = battle.form();
  GameState& s = battle.state();
  s.PlayerActed = 1;  // the frame tick has taken the player over
  if (situation == Situation::WalkingLeft) battle.backend.SetKey('A', true);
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
  battle.media.TakeCalls();
}

void BM_InputTickStanding(benchmark::State& bench) { RunInputTicks(bench, Situation::Standing); }
void BM_InputTickWalking(benchmark::State& bench) { RunInputTicks(bench, Situation::WalkingLeft); }
void BM_InputTickFiring(benchmark::State& bench) { RunInputTicks(bench, Situation::Firing); }

void BM_DamageTickFiringAtTwoEnemies(benchmark::State& bench) {
  LoadedBattle battle;
  Form5& form = battle.form();
  GameState& s = battle.state();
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
