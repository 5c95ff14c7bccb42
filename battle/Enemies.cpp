// The enemy table; see Enemies.h. Pairs are named mask first.
#include "battle/Enemies.h"

#include <algorithm>

namespace rules {
namespace {

using render::SpritePair;

// WalksIn compares Wave with each list by exact equality: the Brute walks only in waves 4 and 5,
// the Bruiser in 1, 3 and 5. A Wave of 2 would match no list, so no enemy would move or show.
constexpr double kBruteWaves[] = {4, 5};
constexpr double kCrawlerWaves[] = {3, 4, 5};
constexpr double kBruiserWaves[] = {1, 3, 5};
constexpr double kThugWaves[] = {1, 5};

// The number of pairs is the enemy's walking frame count N. The Brute's five pictures at step -8
// carry it 40 pixels left per cycle, and the Crawler's three at step 17 carry it 51 pixels right.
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

// Wave holds whole numbers, so 3.0 matches 3, but a Wave of 3.5 would match no list.
bool Enemy::WalksIn(double wave) const { return std::find(waves.begin(), waves.end(), wave) != waves.end(); }

// Traced for the Brute with WeaponDamage 10: 35 damage ticks of shot damage bring its 350 health
// to 0, and it is still alive. The 36th makes it -10, and the next damage tick kills it and sets
// its health to 300. It shows its dying picture for 5 frame ticks, sliding 2 pixels left. On the
// next tick it respawns at 1400, 150 is paid, and, handed frame 1, it steps at once to 1392. With
// PlayerX 420, contact comes at BruteX <= 462 or CrawlerX >= 339.
const std::array<Enemy, 4> kEnemies{{
    {.x = &GameState::BruteX, .y = &GameState::BruteY, .health = &GameState::BruteHp,
     .state = &GameState::BruteState, .frame = &GameState::BruteFrame, .hovered = &GameState::BruteHovered,
     .waves = kBruteWaves,
     .start_x = 1500, .start_y = 233, .start_health = 350,
     .hover_width = 140, .hover_height = 140,
     .walking = kBruteWalking, .step = -8, .step_field = nullptr,
     .dying_y = 257, .dying = {"Form8.Picture12", "Form8.Picture11"}, .dying_ticks = 5, .dying_slide = -0.4,
     .health_after_shot_death = 300,
     .kill_money = 150, .respawn_x = 1400, .respawn_y = 233, .respawn_health = 300,
     .comes_from = Side::Right, .reach = 42},
    {.x = &GameState::CrawlerX, .y = &GameState::CrawlerY, .health = &GameState::CrawlerHp,
     .state = &GameState::CrawlerState, .frame = &GameState::CrawlerFrame, .hovered = &GameState::CrawlerHovered,
     .waves = kCrawlerWaves,
     .start_x = -900, .start_y = 318, .start_health = 130,
     .hover_width = 100, .hover_height = 90,
     .walking = kCrawlerWalking, .step = 17, .step_field = nullptr,
     .dying_y = 332, .dying = {"Form7.Picture30", "Form7.Picture29"}, .dying_ticks = 3, .dying_slide = 2.5,
     .health_after_shot_death = 130,
     .kill_money = 50, .respawn_x = -560, .respawn_y = 318, .respawn_health = 130,
     .comes_from = Side::Left, .reach = 81},
    {.x = &GameState::BruiserX, .y = &GameState::BruiserY, .health = &GameState::BruiserHp,
     .state = &GameState::BruiserState, .frame = &GameState::BruiserFrame, .hovered = &GameState::BruiserHovered,
     .waves = kBruiserWaves,
     .start_x = -1100, .start_y = 273, .start_health = 200,
     .hover_width = 80, .hover_height = 120,
     .walking = kBruiserWalking, .step = 0, .step_field = &GameState::BruiserSpeed,
     .dying_y = 360, .dying = {"Form7.Picture22", "Form7.Picture21"}, .dying_ticks = 4, .dying_slide = 2,
     .health_after_shot_death = 200,
     .kill_money = 30, .respawn_x = -300, .respawn_y = 273, .respawn_health = 160,
     .comes_from = Side::Left, .reach = 60},
    {.x = &GameState::ThugX, .y = &GameState::ThugY, .health = &GameState::ThugHp,
     .state = &GameState::ThugState, .frame = &GameState::ThugFrame, .hovered = &GameState::ThugHovered,
     .waves = kThugWaves,
     .start_x = 1900, .start_y = 273, .start_health = 150,
     .hover_width = 80, .hover_height = 120,
     .walking = kThugWalking, .step = -6, .step_field = nullptr,
     .dying_y = 360, .dying = {"Form7.Picture12", "Form7.Picture11"}, .dying_ticks = 4, .dying_slide = -1,
     .health_after_shot_death = 150,
     .kill_money = 20, .respawn_x = 1200, .respawn_y = 273, .respawn_health = 130,
     .comes_from = Side::Right, .reach = 60},
}};

}  // namespace rules
