/*
 * Lists every GameState field by name with a member pointer to it, for the simulator's dump and
 * set commands. GameStateFields hands the table out as a span.
 */
#include "battle/GameState.h"

#include <array>

namespace {

// #name stringizes the member, so each entry's name always matches its field, and a misspelt one
// fails to compile.
#define REAL(name) GameStateField{#name, &GameState::name, nullptr}

// The entries follow GameState's declaration order. Bombs, the only 32-bit whole number, goes
// through whole, with real left null.
constexpr std::array kFields{
    REAL(Wave), REAL(BattleClock), REAL(ClockStep), REAL(WaveBanner), REAL(EndingKind), REAL(Money),
    REAL(PlayerX), REAL(PlayerY), REAL(FacingRight), REAL(WalkingLeft), REAL(WalkingRight),
    REAL(WalkLeftFrame), REAL(WalkRightFrame), REAL(PistolFrame), REAL(PlayerActed), REAL(MouseHeld),
    REAL(TriggerState), REAL(GunReady), REAL(WeaponDamage), REAL(ClipBarStep),
    GameStateField{"Bombs", nullptr, &GameState::Bombs},
    REAL(BombState), REAL(BombX), REAL(BombY), REAL(BlastActive), REAL(BlastX), REAL(BlastY), REAL(BlastFrame),
    REAL(BruteX), REAL(BruteY), REAL(BruteHp), REAL(BruteState), REAL(BruteFrame), REAL(BruteHovered),
    REAL(CrawlerX), REAL(CrawlerY), REAL(CrawlerHp), REAL(CrawlerState), REAL(CrawlerFrame), REAL(CrawlerHovered),
    REAL(BruiserX), REAL(BruiserY), REAL(BruiserHp), REAL(BruiserState), REAL(BruiserFrame), REAL(BruiserHovered),
    REAL(BruiserSpeed),
    REAL(ThugX), REAL(ThugY), REAL(ThugHp), REAL(ThugState), REAL(ThugFrame), REAL(ThugHovered),
};

#undef REAL

}  // namespace

// The span views a static array and stays valid for the whole program.
std::span<const GameStateField> GameStateFields() { return kFields; }
