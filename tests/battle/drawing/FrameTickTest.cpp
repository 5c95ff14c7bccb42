// The frame tick as a whole: its pace, the order of the figures, and what the
// canvas shows afterwards.
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "platform/Canvas.h"
#include "tests/battle/drawing/BattleFixture.h"

namespace {

using FrameTick = BattleTest;

constexpr std::int64_t kMs = 1000;

// Every on-canvas pixel of the picture placed at (left, top): where the mask
// is black the canvas shows the sprite. Returns how many pixels showed it.
int ExpectShows(const Canvas& canvas, const Picture& mask, const Picture& sprite, int left, int top) {
  int shown = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      const int cx = left + x, cy = top + y;
      if (cx < 0 || cy < 0 || cx >= canvas.width() || cy >= canvas.height() || mask.At(x, y) != 0) continue;
      EXPECT_EQ(canvas.pixels().At(cx, cy), sprite.At(x, y)) << "at " << cx << ", " << cy;
      ++shown;
    }
  }
  return shown;
}

TEST_F(FrameTick, FirstTickComes90MsAfterStartUpAndDrawsTheOpeningScene) {
  // Only the frame tick draws the bomb; the input ticks before it may show
  // the standing player on their own.
  backend.AdvanceTo(windows, 90 * kMs - 1);
  for (const Blit& blit : blits) EXPECT_NE(FigureOf(blit), "Bomb") << blit;
  blits.clear();
  backend.AdvanceTo(windows, 90 * kMs);
  const std::vector<Blit> first = {
      {"Form7.Picture14", "Form7.Picture13", -1093, 273},  // the Bruiser, 7 in from -1100
      {"Form7.Picture2", "Form7.Picture1", 1894, 273},     // the Thug, 6 in from 1900
      {"Form6.Picture29", "Form6.Picture30", -1000, -1000},
      {"Form6.Picture2", "Form6.Picture1", 420, 273},      // the player, standing, facing left
  };
  EXPECT_EQ(blits, first);

  blits.clear();
  backend.AdvanceTo(windows, 990 * kMs);
  int bombs = 0;
  for (const Blit& blit : blits) bombs += FigureOf(blit) == "Bomb";
  EXPECT_EQ(bombs, 10);  // ticks at 180, 270, ..., 990 ms
}

TEST_F(FrameTick, DrawsBruteCrawlerBruiserThugBombFireAndPlayerInThatOrder) {
  GameState& s = state();
  s.Wave = 5;
  s.BruteX = 700, s.CrawlerX = 100, s.BruiserX = 200, s.ThugX = 600;
  s.BombX = 300, s.BombY = 365;
  s.BlastActive = 1, s.BlastFrame = 1, s.BlastX = 386, s.BlastY = 278;
  std::vector<std::string> figures;
  for (const Blit& blit : Tick()) figures.push_back(FigureOf(blit));
  EXPECT_EQ(figures, (std::vector<std::string>{"Brute", "Crawler", "Bruiser", "Thug", "Bomb", "Fire", "Player"}));
}

TEST_F(FrameTick, CanvasShowsEachFigureWhereItWasDrawnAndThePlayerOverTheFire) {
  GameState& s = state();
  s.ThugX = 606;        // walks to 600
  s.BruiserX = -50;     // walks to -43: only its right edge on the canvas
  s.BlastActive = 1, s.BlastFrame = 1, s.BlastX = 400, s.BlastY = 278;
  game.blit_observer = nullptr;  // as in the game, where nobody watches
  form().Timer1_Timer();
  const Canvas& canvas = *form().GetCanvas();
  EXPECT_GT(ExpectShows(canvas, assets::Get("Form7", "Picture2"), assets::Get("Form7", "Picture1"), 600, 273), 1000);
  EXPECT_GT(ExpectShows(canvas, assets::Get("Form7", "Picture14"), assets::Get("Form7", "Picture13"), -43, 273), 0);
  const Picture& player_mask = assets::Get("Form6", "Picture2");
  EXPECT_GT(ExpectShows(canvas, player_mask, assets::Get("Form6", "Picture1"), 420, 273), 1000);

  // Around the player the fire shows: where only the fire's mask is black,
  // the canvas shows the fire's sprite.
  const Picture& fire_mask = assets::Get("Form6", "Picture32");
  const Picture& fire = assets::Get("Form6", "Picture31");
  int fire_shown = 0;
  for (int y = 0; y < fire_mask.height; ++y) {
    for (int x = 0; x < fire_mask.width; ++x) {
      const int px = 400 + x - 420, py = 278 + y - 273;
      const bool under_player = px >= 0 && px < player_mask.width && py >= 0 && py < player_mask.height &&
                                player_mask.At(px, py) != 0xFFFFFF;
      if (fire_mask.At(x, y) != 0 || under_player) continue;
      EXPECT_EQ(canvas.pixels().At(400 + x, 278 + y), fire.At(x, y));
      ++fire_shown;
    }
  }
  EXPECT_GT(fire_shown, 100);
}

TEST_F(FrameTick, EveryTickStartsFromTheBareScene) {
  GameState& s = state();
  s.ThugX = 506;  // drawn at 500
  s.BruiserX = -1000;
  Tick();
  const Picture& background = assets::Get("Form5", "background");
  const Canvas& canvas = *form().GetCanvas();
  int changed = 0;
  for (int y = 273; y < 273 + 127; ++y) {
    for (int x = 500; x < 575; ++x) changed += canvas.pixels().At(x, y) != background.At(x, y);
  }
  ASSERT_GT(changed, 1000);

  s.Wave = 3;  // the Thug is not drawn in wave 3; the Crawler is still far off
  Tick();
  for (int y = 273; y < 273 + 127; ++y) {
    for (int x = 500; x < 575; ++x) ASSERT_EQ(canvas.pixels().At(x, y), background.At(x, y)) << x << ", " << y;
  }
}

}  // namespace
