// Snapshots: a form written as PNG as a player sees it: the background or the
// canvas, and above it the visible controls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "platform/FormPainter.h"
#include "platform/HeadlessBackend.h"
#include "platform/PngFile.h"
#include "platform/WindowSystem.h"
#include "tests/platform/SolidPicture.h"
#include "tests/platform/TestForms.h"

namespace {

constexpr std::uint32_t kBackground = 0x204060;  // the scene behind everything
constexpr std::uint32_t kBoxPicture = 0xE01010;
constexpr std::uint32_t kGreen = 0x00C000;

const Picture& Scene() {
  static const Picture scene = Solid(320, 200, kBackground);
  return scene;
}
const Picture& BoxPicture() {
  static const Picture picture = Solid(30, 20, kBoxPicture);
  return picture;
}

// A small battle-like screen: a canvas over the scene, a money label, a box
// with a picture, and a hidden box that must not show.
class HudForm : public Form {
 public:
  explicit HudForm(WindowSystem& windows)
      : Form(windows, FormLayout{"Hud", "Hud", 320, 200, {}, {}, &Scene(), 0, {}}) {
    CreateCanvas();
  }
  Label Label1{*this, "Label1", {200, 10, 110, 40}, true, "1234", {21.75, kGreen, Alignment::Left, false}};
  PictureBox Picture1{*this, "Picture1", {20, 20, 50, 40}, true, &BoxPicture(), 0x000000};
  PictureBox Picture2{*this, "Picture2", {100, 100, 50, 50}, false, &BoxPicture(), 0xFFFF00};
};

std::uint32_t PixelAt(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return Rgb(p[0], p[1], p[2]);
}

TEST(SnapshotTest, ShowsTheCanvasAndTheControlsAboveIt) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  // A white figure on the canvas, partly under the picture box.
  const Picture mask = Solid(40, 30, 0x000000), sprite = Solid(40, 30, 0xFFFFFF);
  hud->GetCanvas()->MaskedBlit(mask, sprite, 50, 40);

  const std::string path = testing::TempDir() + "/brennok-snapshot-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(backend.Snapshot(*hud.Get(), path));
  RgbaImage shot;
  ASSERT_TRUE(ReadPng(path, shot));
  unlink(path.c_str());
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);

  EXPECT_EQ(PixelAt(shot, 5, 190), kBackground);
  EXPECT_EQ(PixelAt(shot, 80, 60), 0xFFFFFFu);        // the figure on the canvas
  EXPECT_EQ(PixelAt(shot, 25, 25), kBoxPicture);      // the box's picture
  EXPECT_EQ(PixelAt(shot, 60, 50), 0x000000u);        // the box's own colour, over the figure
  EXPECT_EQ(PixelAt(shot, 120, 120), kBackground);    // the hidden box is not there

  // The label's text: green-ish pixels inside its rectangle, none outside.
  int text_pixels = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const std::uint32_t pixel = PixelAt(shot, x, y);
      const bool in_label = x >= 200 && x < 310 && y >= 10 && y < 50;
      const bool is_text = pixel != kBackground && ((pixel >> 8) & 0xFF) > ((pixel >> 16) & 0xFF);
      if (in_label && is_text) ++text_pixels;
      if (!in_label && x >= 150 && is_text) ++outside;
    }
  EXPECT_GT(text_pixels, 100);
  EXPECT_EQ(outside, 0);
}

// The window is repainted a part at a time: a part painted alone is exactly
// that part of the whole picture, and nothing around it is touched, not even
// the spare pixels at the end of each row of a window's memory. At a window
// scale every pixel of the part becomes a scale x scale block of the same colour.
TEST(SnapshotTest, PaintingAPartTouchesOnlyThatPartAndMatchesTheWhole) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  hud->GetCanvas()->MaskedBlit(Solid(40, 30, 0x000000), Solid(40, 30, 0xFFFFFF), 50, 40);
  FormPainter painter;
  Picture whole;
  painter.Paint(*hud.Get(), whole);

  const PixelRect areas[] = {
      {0, 0, 320, 200},      {190, 5, 260, 45},  // all of it; through the label's text
      {10, 10, 80, 70},      {-50, -50, 30, 30},  // the box over the figure; across the top-left corner
      {300, 180, 400, 300},  {100, 100, 100, 150}, {500, 500, 600, 600},  // across the corner; empty; outside
  };
  constexpr std::uint32_t kUntouched = 0xABCDEF;
  for (const int scale : {1, 2, 3, 4}) {
    const int width = 320 * scale, height = 200 * scale, stride = width + 10;
    for (const PixelRect& area : areas) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ": " << area.left << ", " << area.top << ", "
                                      << area.right << ", " << area.bottom);
      std::vector<std::uint32_t> memory(static_cast<std::size_t>(stride) * height, kUntouched);
      painter.Paint(*hud.Get(), {memory.data(), width, height, stride}, area, scale);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x) {
          const int form_x = x / scale, form_y = y / scale;
          const bool inside = x < width && form_x >= area.left && form_x < area.right && form_y >= area.top &&
                              form_y < area.bottom;
          ASSERT_EQ(memory[static_cast<std::size_t>(y) * stride + x], inside ? whole.At(form_x, form_y) : kUntouched)
              << "at " << x << ", " << y;
        }
    }
  }
}

// A replay's pointer: rings around its point, painted over the one form it
// is on (also at a window scale, as blocks), never onto the form's canvas.
TEST(SnapshotTest, AReplaysPointerIsPaintedOverItsFormAloneAndNotOntoTheCanvas) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  FormSlot<HudForm> other(windows, "Other", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  other.Show();
  FormPainter painter;
  painter.ShowPointer(*hud.Get(), 150, 150);
  EXPECT_EQ(painter.PointerArea(*hud.Get()), (PixelRect{142, 142, 159, 159}));
  EXPECT_TRUE(painter.PointerArea(*other.Get()).Empty());

  constexpr std::uint32_t kYellow = Rgb(255, 221, 0), kBlack = 0x000000;
  // Right of the point: the dot, its yellow ring, the gap, the outer rings, the scene.
  const std::pair<int, std::uint32_t> right_of_point[] = {
      {150, kBlack}, {152, kYellow}, {154, kBackground}, {155, kBlack}, {157, kYellow}, {158, kBlack}, {159, kBackground}};
  Picture shot;
  painter.Paint(*hud.Get(), shot);
  for (const auto& [x, color] : right_of_point) EXPECT_EQ(shot.At(x, 150), color) << "at x " << x;
  EXPECT_EQ(hud->GetCanvas()->pixels().At(152, 150), kBackground);
  painter.Paint(*other.Get(), shot);
  EXPECT_EQ(shot.At(152, 150), kBackground);

  std::vector<std::uint32_t> scaled(640 * 400);
  painter.Paint(*hud.Get(), {scaled.data(), 640, 400, 640}, {0, 0, 320, 200}, 2);
  for (const int dy : {0, 1})
    for (const int dx : {0, 1}) EXPECT_EQ(scaled[(300 + dy) * 640 + 304 + dx], kYellow);

  painter.HidePointer();
  painter.Paint(*hud.Get(), shot);
  EXPECT_EQ(shot.At(152, 150), kBackground);
}

// A watched replay's status bar: light words on a dark strip in the
// bottom-left corner of every form, over its picture, never onto its
// canvas; the rest of the picture is untouched, and without a status the
// picture is as before.
TEST(SnapshotTest, AReplaysStatusBarDarkensTheBottomLeftCornerAloneAndNotTheCanvas) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  FormPainter painter;
  Picture before, shown, after;
  painter.Paint(*hud.Get(), before);
  painter.ShowStatus("1:05 / 6:02, 2×");
  painter.Paint(*hud.Get(), shown);
  painter.ShowStatus("");
  painter.Paint(*hud.Get(), after);
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(hud->GetCanvas()->pixels().At(1, before.height - 1), kBackground);
  int darker = 0, light = 0, changed_elsewhere = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const bool corner = x < before.width / 2 && y >= before.height - 30;
      if (!corner) {
        changed_elsewhere += shown.At(x, y) != before.At(x, y);
      } else if ((shown.At(x, y) & 0xFF) > 200) {
        ++light;
      } else if ((shown.At(x, y) & 0xFF) < (before.At(x, y) & 0xFF)) {
        ++darker;
      }
    }
  EXPECT_EQ(changed_elsewhere, 0);
  EXPECT_GT(light, 30);
  EXPECT_GT(darker, 300);
}

TEST(SnapshotTest, AFileThatCannotBeWrittenIsReported) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  EXPECT_FALSE(backend.Snapshot(*hud.Get(), "/nonexistent-folder-of-brennok/shot.png"));
}

// A box pushed a billion pixels and more off, or given a width no window
// could hold, keeps its corner and size within a billion pixels, and is
// painted where it reaches the window.
TEST(SnapshotTest, ABoxOfAnyPlaceAndSizeIsPaintedWhereItReaches) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  PictureBox& box = hud->Picture1;
  struct Case {
    double left, top, width;
    PixelRect drawn;
    bool picture_at_25_25;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {20, 20, 50, {20, 20, 70, 60}, true},
      {20.5, -0.5, 49.5, {21, -1, 71, 39}, false},  // halves round away from zero
      {20, 20, 2147483600, {20, 20, 1000000020, 60}, true},
      {-3e9, 20, 4e9, {-1000000000, 20, 0, 60}, false},
      {1e300, 20, 1e300, {1000000000, 20, 2000000000, 60}, false},
      {-1e300, -1e300, -1e300, {-1000000000, -1000000000, -2000000000, -999999960}, false},
      {nan, nan, nan, {-1000000000, -1000000000, -2000000000, -999999960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << ", " << c.width);
    box.SetLeft(c.left);
    box.SetTop(c.top);
    box.SetWidth(c.width);
    EXPECT_EQ(box.DrawnArea(), c.drawn);
    Picture shot;
    backend.Paint(*hud.Get(), shot);
    EXPECT_EQ(shot.At(25, 25) == kBoxPicture, c.picture_at_25_25);
  }
}

// A video frame fills its box, each box pixel showing the frame pixel under
// it (nearest neighbour), without the frame's top byte, whatever the frame's
// size: the box's own, a pixel smaller as the menu's video is, half, twice,
// or odd; a part painted alone shows the same.
TEST(SnapshotTest, AVideoFrameFillsItsBoxByNearestPixel) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  FormSlot<HudForm> hud(windows, "Hud", [&] { return std::make_unique<HudForm>(windows); });
  hud.Show();
  PictureBox& box = hud->Picture1;  // 50 x 40 at (20, 20)
  const std::pair<int, int> sizes[] = {{50, 40}, {49, 39}, {25, 20}, {100, 80}, {7, 3}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    VideoFrame frame{width, height, width + 5, {}};
    frame.pixels.resize(static_cast<std::size_t>(frame.stride) * height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
      frame.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
    const VideoFrame shown = frame;
    box.hWnd()->Present(frame);
    Picture whole;
    backend.Paint(*hud.Get(), whole);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(whole.At(20 + x, 20 + y), shown.Row(y * height / 40)[x * width / 50] & 0xFFFFFFu) << x << ", " << y;
    std::vector<std::uint32_t> part(320 * 200, 0);
    FormPainter painter;
    painter.Paint(*hud.Get(), {part.data(), 320, 200, 320}, {33, 27, 61, 52});
    for (int y = 27; y < 52; ++y)
      for (int x = 33; x < 61; ++x) ASSERT_EQ(part[y * 320 + x], whole.At(x, y)) << x << ", " << y;
  }
}

}  // namespace
