// The battle canvas: clearing to the background and MaskedBlit's exact AND/OR
// combine, its rounding of positions and its clipping at the canvas edges, and
// the damage it reports so that a window is sent only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "platform/Canvas.h"
#include "tests/platform/SolidPicture.h"

namespace {

constexpr int kWidth = 999;
constexpr int kHeight = 487;

// A picture whose every pixel is different, so a test can tell which part of
// it landed where.
Picture Pattern(int width, int height) {
  Picture picture = Solid(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * width + x] =
          Rgb(static_cast<std::uint8_t>(x * 7 + 1), static_cast<std::uint8_t>(y * 11 + 1), 0x5A);
  return picture;
}

TEST(CanvasTest, MaskedBlitIsTheExactAndThenOrOfEveryChannel) {
  struct Case {
    std::uint32_t canvas, mask, sprite;
  };
  const Case cases[] = {
      {Rgb(0xA5, 0xC3, 0xF0), Rgb(0x3C, 0x5A, 0xFF), Rgb(0x12, 0x00, 0xA5)},
      {Rgb(0x80, 0x7F, 0x01), Rgb(0xFE, 0xFE, 0xFE), Rgb(0x01, 0x00, 0x00)},  // nearly white mask
      {Rgb(0x66, 0x99, 0xCC), Rgb(0x01, 0x02, 0x03), Rgb(0x10, 0x20, 0x30)},  // nearly black mask
      {Rgb(0xFF, 0xFF, 0xFF), Rgb(0x00, 0x00, 0x00), Rgb(0x80, 0x40, 0x20)},  // mask first, then sprite
      {Rgb(0x12, 0x34, 0x56), Rgb(0xFF, 0xFF, 0xFF), Rgb(0x00, 0x00, 0x00)},  // white mask: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.canvas << " " << c.mask << " " << c.sprite);
    const Picture background = Solid(8, 8, c.canvas);
    Canvas canvas(8, 8, &background);
    canvas.Clear();
    canvas.MaskedBlit(Solid(2, 2, c.mask), Solid(2, 2, c.sprite), 3, 4);
    EXPECT_EQ(canvas.pixels().At(3, 4), (c.canvas & c.mask) | c.sprite);
    EXPECT_EQ(canvas.pixels().At(4, 5), (c.canvas & c.mask) | c.sprite);
    EXPECT_EQ(canvas.pixels().At(5, 4), c.canvas);
    EXPECT_EQ(canvas.pixels().At(3, 6), c.canvas);
  }
}

// The columns (or rows) that a 600-pixel-long white bar covers after being
// drawn at `position` along one axis.
struct Span {
  int first = -1, last = -1;
};

Span DrawnSpan(double position, bool along_x) {
  const int length = 600;
  Canvas canvas(kWidth, kHeight, nullptr);
  canvas.Clear();
  const int w = along_x ? length : 1;
  const int h = along_x ? 1 : length;
  canvas.MaskedBlit(Solid(w, h, 0), Solid(w, h, 0xFFFFFF), along_x ? position : 10, along_x ? 10 : position);
  Span span;
  const int extent = along_x ? kWidth : kHeight;
  for (int i = 0; i < extent; ++i) {
    const bool white = (along_x ? canvas.pixels().At(i, 10) : canvas.pixels().At(10, i)) == 0xFFFFFF;
    if (white && span.first < 0) span.first = i;
    if (white) span.last = i;
  }
  return span;
}

TEST(CanvasTest, PositionsRoundToTheNearestPixelAndHalvesToTheEvenOne) {
  struct Case {
    double position;
    bool along_x;
    int first, last;  // covered pixels, -1 for none
  };
  const Case cases[] = {
      {699.6, true, 700, 998},     {698.8, true, 699, 998},   {-540.5, true, 0, 59},
      {-538, true, 0, 61},         {2.5, true, 2, 601},       {3.5, true, 4, 603},
      {-0.5, true, 0, 599},        {-1.5, true, 0, 597},      {2.49, true, 2, 601},
      {2.51, true, 3, 602},        {-50, true, 0, 549},       {-600, true, -1, -1},
      {10.5, false, 10, 486},      {11.5, false, 12, 486},    {-113.5, false, 0, 485},
      {-200.5, false, 0, 399},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.along_x ? "x " : "y ") << c.position);
    const Span span = DrawnSpan(c.position, c.along_x);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.last, c.last);
  }
}

TEST(CanvasTest, RoundHalfEven) {
  const std::pair<double, int> cases[] = {{699.6, 700}, {698.8, 699}, {-540.5, -540}, {-538, -538},
                                          {2.5, 2},     {3.5, 4},     {-2.5, -2},      {0.5, 0}};
  for (auto [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

// Draws a 10 x 10 pattern through a black mask at (left, top) on a small grey
// canvas and checks every canvas pixel: the pattern where it lies on the
// canvas, the grey background everywhere else.
void ExpectClippedBlit(double left, double top) {
  const int width = 40, height = 30;
  const std::uint32_t grey = Rgb(0x77, 0x77, 0x77);
  const Picture sprite = Pattern(10, 10);
  const Picture background = Solid(width, height, grey);
  Canvas canvas(width, height, &background);
  canvas.Clear();
  canvas.MaskedBlit(Solid(10, 10, 0), sprite, left, top);
  const int x0 = RoundHalfEven(left), y0 = RoundHalfEven(top);
  int differences = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= x0 && x < x0 + 10 && y >= y0 && y < y0 + 10;
      const std::uint32_t expected = inside ? sprite.At(x - x0, y - y0) : grey;
      if (canvas.pixels().At(x, y) != expected) ++differences;
    }
  EXPECT_EQ(differences, 0);
}

TEST(CanvasTest, MaskedBlitClipsAtEveryEdge) {
  const std::pair<double, double> positions[] = {
      {-3, 5},  {5, -4},  {34, 5},  {5, 27},    // left, top, right, bottom edge
      {-9, -9}, {39, 29}, {-9, 29}, {39, -9},   // one pixel left at each corner
      {15, 10},                                 // wholly inside
  };
  for (auto [x, y] : positions) {
    SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
    ExpectClippedBlit(x, y);
  }
}

TEST(CanvasTest, ARectangleWhollyOutsideDrawsNothing) {
  const std::pair<double, double> positions[] = {
      {-10, 5}, {40, 5}, {5, -10}, {5, 30}, {-10.5, -10.5}, {-560, 0}, {1e6, -1e6},
      {3e9, 0}, {-3e9, 0}, {0, 1e300}, {-1e300, 0},
  };
  const std::uint32_t grey = Rgb(0x77, 0x77, 0x77);
  for (auto [x, y] : positions) {
    SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
    const Picture background = Solid(40, 30, grey);
    Canvas canvas(40, 30, &background);
    canvas.Clear();
    canvas.MaskedBlit(Solid(10, 10, 0), Pattern(10, 10), x, y);
    EXPECT_EQ(canvas.pixels().pixels, Solid(40, 30, grey).pixels);
  }
}

TEST(CanvasTest, ClearPutsTheBackgroundBackAndLeavesUncoveredPartsBlack) {
  // The sewer scene is larger than the client area: it is cut off.
  const Picture scene = Pattern(1000, 520);
  Canvas canvas(kWidth, kHeight, &scene);
  EXPECT_EQ(canvas.pixels().At(100, 100), 0u) << "black until the first clear";
  canvas.Clear();
  EXPECT_EQ(canvas.pixels().At(100, 100), scene.At(100, 100));
  EXPECT_EQ(canvas.pixels().At(998, 486), scene.At(998, 486));
  canvas.MaskedBlit(Solid(5, 5, 0), Solid(5, 5, 0xFFFFFF), 100, 100);
  canvas.Clear();
  EXPECT_EQ(canvas.pixels().At(102, 102), scene.At(102, 102));

  // A smaller background leaves the rest black, also where a figure was.
  const Picture corner = Solid(5, 4, Rgb(1, 2, 3));
  Canvas small(20, 10, &corner);
  small.Clear();
  small.MaskedBlit(Solid(20, 10, 0), Solid(20, 10, 0xFFFFFF), 0, 0);
  small.Clear();
  EXPECT_EQ(small.pixels().At(4, 3), Rgb(1, 2, 3));
  EXPECT_EQ(small.pixels().At(5, 3), 0u);
  EXPECT_EQ(small.pixels().At(4, 4), 0u);

  // With no background at all, clearing makes it black.
  Canvas bare(20, 10, nullptr);
  bare.MaskedBlit(Solid(20, 10, 0), Solid(20, 10, 0xFFFFFF), 0, 0);
  bare.Clear();
  EXPECT_EQ(bare.pixels().pixels, Solid(20, 10, 0).pixels);
}

TEST(CanvasTest, EveryDrawingChangesTheVersion) {
  const Picture background = Solid(10, 10, 1);
  Canvas canvas(10, 10, &background);
  const std::uint64_t start = canvas.Version();
  canvas.Clear();
  const std::uint64_t cleared = canvas.Version();
  canvas.MaskedBlit(Solid(2, 2, 0), Solid(2, 2, 5), 1, 1);
  EXPECT_NE(cleared, start);
  EXPECT_NE(canvas.Version(), cleared);
}

TEST(CanvasTest, DamageIsWherePixelsChangedSinceItWasLastTaken) {
  const Picture scene = Pattern(200, 100);
  const Picture mask = Solid(4, 3, 0), sprite = Solid(4, 3, 0xFFFFFF);
  using Rects = std::vector<PixelRect>;
  Canvas canvas(200, 100, &scene);
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{0, 0, 200, 100}})) << "a new canvas is new everywhere";
  EXPECT_TRUE(canvas.TakeDamage().Empty());

  canvas.MaskedBlit(mask, sprite, 10, 5);
  canvas.MaskedBlit(mask, sprite, -2, 98);  // cut off at the left and bottom
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{10, 5, 14, 8}, {0, 98, 2, 100}})) << "two figures far apart";
  canvas.MaskedBlit(mask, sprite, 205, 5);  // wholly outside
  EXPECT_TRUE(canvas.TakeDamage().Empty());

  canvas.Clear();
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{0, 0, 200, 100}})) << "the first clear covers everything";
  canvas.MaskedBlit(mask, sprite, 10, 5);
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{10, 5, 14, 8}}));
  canvas.MaskedBlit(mask, sprite, 10, 5);
  EXPECT_TRUE(canvas.TakeDamage().Empty()) << "the same figure drawn again in its place changes nothing";
  canvas.Clear();
  canvas.MaskedBlit(mask, sprite, 10, 5);
  EXPECT_TRUE(canvas.TakeDamage().Empty()) << "cleared and drawn again in its place, it changed nothing";
  canvas.Clear();
  canvas.MaskedBlit(mask, sprite, 11, 5);
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{10, 5, 15, 8}})) << "one pixel further: its old and new places";
  canvas.Clear();
  EXPECT_EQ(canvas.TakeDamage().Rects(), (Rects{{11, 5, 15, 8}})) << "clearing again changes only where it was";
  canvas.Clear();
  EXPECT_TRUE(canvas.TakeDamage().Empty()) << "nothing was drawn since";
}

// Frames of clears and figures in random places, some partly or wholly off
// the canvas, over a background as large as the canvas and over a smaller
// one: after every step the pixels outside the damage are the ones before it,
// every rectangle of the damage holds a pixel that changed, and a clear
// leaves exactly the background, as if copied whole.
TEST(CanvasTest, PixelsOutsideTheDamageNeverChangeAndAClearIsComplete) {
  const Picture backgrounds[] = {Pattern(40, 30), Solid(25, 20, Rgb(9, 8, 7))};
  const Picture mask = Pattern(6, 5), sprite = Pattern(6, 5);
  for (const Picture& background : backgrounds) {
    SCOPED_TRACE(testing::Message() << "background " << background.width << " x " << background.height);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> x_of(-8, 44), y_of(-7, 33), step_of(0, 3);
    Canvas canvas(40, 30, &background);
    Picture before = canvas.pixels();
    canvas.TakeDamage();
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const bool clear = step_of(random) == 0;
      if (clear)
        canvas.Clear();
      else
        canvas.MaskedBlit(mask, sprite, x_of(random), y_of(random));
      const DamageList damage = canvas.TakeDamage();
      for (const PixelRect& rect : damage.Rects()) {
        bool changed = false;
        for (int y = rect.top; y < rect.bottom; ++y)
          for (int x = rect.left; x < rect.right; ++x) changed = changed || canvas.pixels().At(x, y) != before.At(x, y);
        ASSERT_TRUE(changed) << "a rectangle where nothing changed: " << rect.left << ", " << rect.top;
      }
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool damaged = std::any_of(damage.Rects().begin(), damage.Rects().end(), [x, y](const PixelRect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          if (!damaged) {
            ASSERT_EQ(canvas.pixels().At(x, y), before.At(x, y)) << "at " << x << ", " << y;
          }
          if (clear) {
            const bool covered = x < background.width && y < background.height;
            ASSERT_EQ(canvas.pixels().At(x, y), covered ? background.At(x, y) : 0u) << "at " << x << ", " << y;
          }
        }
      before = canvas.pixels();
    }
  }
}

}  // namespace
