// GameState: every variable of the battle, in one record.
//
// The battle screen's start-up gives the fields their start values; the
// handlers of the battle screen, the shop and the end screen read and write
// them directly. A field that was never assigned reads 0. Flags are 0 or 1,
// states 1 (walking) or 2 (dying), frame counters small whole numbers from 1.
// Every field but Bombs is a 64-bit floating-point number, like the sums and
// real steps (2.9, 0.4, 0.9...) the rules add to them.
#pragma once

#include <cstdint>
#include <span>

struct GameState {
  // Battle flow: the wave that gates the enemies (1, 3, 4, 5), the battle
  // clock and its step, the announcement still to play, how the battle ended.
  double Wave = 0, BattleClock = 0, ClockStep = 0, WaveBanner = 0, EndingKind = 0, Money = 0;

  // The player: position, facing and walking flags, animation counters.
  double PlayerX = 0, PlayerY = 0, FacingRight = 0, WalkingLeft = 0, WalkingRight = 0;
  double WalkLeftFrame = 0, WalkRightFrame = 0, PistolFrame = 0, PlayerActed = 0, MouseHeld = 0;

  // The weapon: trigger, clip readiness, damage per damage tick, clip drain per input tick.
  double TriggerState = 0, GunReady = 0, WeaponDamage = 0, ClipBarStep = 0;

  // Bombs: supply, planting state, bomb and blast positions, fire animation.
  std::int32_t Bombs = 0;
  double BombState = 0, BombX = 0, BombY = 0, BlastActive = 0, BlastX = 0, BlastY = 0, BlastFrame = 0;

  // The four enemies: position, health, state, animation counter, hover flag.
  double BruteX = 0, BruteY = 0, BruteHp = 0, BruteState = 0, BruteFrame = 0, BruteHovered = 0;
  double CrawlerX = 0, CrawlerY = 0, CrawlerHp = 0, CrawlerState = 0, CrawlerFrame = 0, CrawlerHovered = 0;
  double BruiserX = 0, BruiserY = 0, BruiserHp = 0, BruiserState = 0, BruiserFrame = 0, BruiserHovered = 0;
  double BruiserSpeed = 0;
  double ThugX = 0, ThugY = 0, ThugHp = 0, ThugState = 0, ThugFrame = 0, ThugHovered = 0;
};

// Every field by its name, for the simulator's dump and set commands.
struct GameStateField {
  const char* name;
  double GameState::*real;        // null for Bombs
  std::int32_t GameState::*whole;  // set only for Bombs
};
std::span<const GameStateField> GameStateFields();
