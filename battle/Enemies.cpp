// The four enemies' data; see Enemies.h. Pairs are named mask first.
#include "battle/Enemies.h"

namespace render {
namespace {

constexpr double kBruteWaves[] = {4, 5};
constexpr double kCrawlerWaves[] = {3, 4, 5};
constexpr double kBruiserWaves[] = {1, 3, 5};
constexpr double kThugWaves[] = {1, 5};

const SpritePair kBruteWalking[] = {
    {"Form8.Picture2", "Form8.Picture1"}, {"Form8.Picture4", "Form8.Picture3"}, {"Form8.Picture6", "Form8.Picture5"},
    {"Form8.Picture8", "Form8.Picture7"}, {"Form8.Picture10", "Form8.Picture9"},
};
const SpritePair kCrawlerWalking[] = {
    {"Form7.Picture24", "Form7.Picture23"}, {"Form7.Picture26", "Form7.Picture25"},
    {"Form7.Picture28", "Form7.Picture27"},
};
const SpritePair kBruiserWalking[] = {
    {"Form7.Picture14", "Form7.Picture13"}, {"Form7.Picture16", "Form7.Picture15"},
    {"Form7.Picture18", "Form7.Picture17"}, {"Form7.Picture20", "Form7.Picture19"},
};
const SpritePair kThugWalking[] = {
    {"Form7.Picture2", "Form7.Picture1"}, {"Form7.Picture4", "Form7.Picture3"},
    {"Form7.Picture6", "Form7.Picture5"}, {"Form7.Picture8", "Form7.Picture7"},
};

}  // namespace

const Enemy Brute = {
    .x = &GameState::BruteX, .y = &GameState::BruteY, .hp = &GameState::BruteHp,
    .state = &GameState::BruteState, .frame = &GameState::BruteFrame,
    .waves = kBruteWaves,
    .walking = kBruteWalking, .step = -8, .step_field = nullptr,
    .dying = {"Form8.Picture12", "Form8.Picture11"}, .dying_ticks = 5, .dying_slide = -0.4,
    .money = 150, .respawn_x = 1400, .respawn_y = 233, .respawn_hp = 300,
};

const Enemy Crawler = {
    .x = &GameState::CrawlerX, .y = &GameState::CrawlerY, .hp = &GameState::CrawlerHp,
    .state = &GameState::CrawlerState, .frame = &GameState::CrawlerFrame,
    .waves = kCrawlerWaves,
    .walking = kCrawlerWalking, .step = 17, .step_field = nullptr,
    .dying = {"Form7.Picture30", "Form7.Picture29"}, .dying_ticks = 3, .dying_slide = 2.5,
    .money = 50, .respawn_x = -560, .respawn_y = 318, .respawn_hp = 130,
};

const Enemy Bruiser = {
    .x = &GameState::BruiserX, .y = &GameState::BruiserY, .hp = &GameState::BruiserHp,
    .state = &GameState::BruiserState, .frame = &GameState::BruiserFrame,
    .waves = kBruiserWaves,
    .walking = kBruiserWalking, .step = 0, .step_field = &GameState::BruiserSpeed,
    .dying = {"Form7.Picture22", "Form7.Picture21"}, .dying_ticks = 4, .dying_slide = 2,
    .money = 30, .respawn_x = -300, .respawn_y = 273, .respawn_hp = 160,
};

const Enemy Thug = {
    .x = &GameState::ThugX, .y = &GameState::ThugY, .hp = &GameState::ThugHp,
    .state = &GameState::ThugState, .frame = &GameState::ThugFrame,
    .waves = kThugWaves,
    .walking = kThugWalking, .step = -6, .step_field = nullptr,
    .dying = {"Form7.Picture12", "Form7.Picture11"}, .dying_ticks = 4, .dying_slide = -1,
    .money = 20, .respawn_x = 1200, .respawn_y = 273, .respawn_hp = 130,
};

}  // namespace render
