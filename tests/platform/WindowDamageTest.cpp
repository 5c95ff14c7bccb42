// What a window repaints: the list of damaged rectangles, and the damage of a
// form (controls, canvas, video frames, a replay's pointer) that, painted
// rectangle by rectangle over what the window showed, gives exactly the form
// painted whole, while a change that changes no pixel paints nothing and a
// new width only what it can change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/DamageList.h"
#include "platform/FormPainter.h"
#include "platform/FormSlot.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowDamage.h"
#include "platform/WindowSystem.h"
#include "tests/platform/SolidPicture.h"

namespace {

using Rects = std::vector<PixelRect>;

Picture Pattern(int width, int height, std::uint32_t salt) {
  Picture picture = Solid(width, height, 0);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u + salt) & 0xFFFFFFu;
  return picture;
}

TEST(DamageList, MergesWhereOneRectangleCostsLessThanTwo) {
  struct Case {
    const char* what;
    Rects added;
    Rects expected;
  };
  const Case cases[] = {
      {"empty rectangles add nothing", {{5, 5, 5, 9}, {3, 3, 1, 1}}, {}},
      {"overlapping, one above the other", {{0, 0, 100, 100}, {0, 50, 100, 150}}, {{0, 0, 100, 150}}},
      {"overlapping at a corner: their union would paint many more pixels than the overlap twice",
       {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 100, 100}, {50, 50, 150, 150}}},
      {"side by side", {{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 0, 200, 100}}},
      {"one inside the other", {{10, 10, 20, 20}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}},
      {"near: the gap wastes fewer pixels than a rectangle costs", {{0, 0, 100, 100}, {105, 0, 205, 100}},
       {{0, 0, 205, 100}}},
      {"far apart", {{0, 0, 100, 100}, {300, 0, 400, 100}}, {{0, 0, 100, 100}, {300, 0, 400, 100}}},
      {"a merged one merges on with a third", {{0, 0, 100, 50}, {300, 0, 400, 50}, {90, 0, 310, 50}},
       {{0, 0, 400, 50}}},
  };
  for (const Case& c : cases) {
    DamageList list;
    for (const PixelRect& rect : c.added) list.Add(rect);
    EXPECT_EQ(list.Rects(), c.expected) << c.what;
  }
}

TEST(DamageList, HoldsAFewRectanglesAtMostAndClips) {
  DamageList list;
  for (int i = 0; i < 40; ++i) list.Add({i * 200, 0, i * 200 + 10, 10});
  EXPECT_LE(list.Rects().size(), DamageList::kMostRects);
  for (int i = 0; i < 40; ++i) {
    const PixelRect added{i * 200, 0, i * 200 + 10, 10};
    EXPECT_TRUE(std::any_of(list.Rects().begin(), list.Rects().end(),
                            [&](const PixelRect& r) { return Intersect(r, added) == added; }))
        << "rectangle " << i << " is covered";
  }
  list.Clip({0, 0, 1000, 5});
  for (const PixelRect& rect : list.Rects()) EXPECT_TRUE(rect.right <= 1000 && rect.bottom <= 5);
  list.Clip({5000, 0, 6000, 5});
  EXPECT_TRUE(list.Empty());
}

// A battle-like screen: a canvas, a clip bar, a caption, a box a video plays
// into and a box with a frame above it.
class ScreenForm : public Form {
 public:
  ScreenForm(WindowSystem& windows, const Picture& scene, const Picture& bar)
      : Form(windows, FormLayout{"Screen", "Screen", 300, 200, {}, {}, &scene, 0x102030, {}}),
        Bar(*this, "Bar", {120, 170, 150, 20}, true, &bar) {
    CreateCanvas();
    Framed.SetSunkenFrame(true);
  }
  PictureBox Framed{*this, "Framed", {200, 10, 60, 50}, true, nullptr, 0x808000};
  Label Caption{*this, "Caption", {10, 10, 120, 30}, true, "100", {14, 0x00C000, Alignment::Left, false}};
  PictureBox Bar;
  PictureBox Video{*this, "Video", {40, 60, 90, 70}, true, nullptr, 0x000080};
};

// A video frame of `width` x `height` whose top bytes are set, as swscale leaves them.
VideoFrame Frame(int width, int height, std::uint32_t salt) {
  VideoFrame frame{width, height, width + 3, {}};
  frame.pixels.resize(static_cast<std::size_t>(frame.stride) * height);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i)
    frame.pixels[i] = 0xFF000000u | (static_cast<std::uint32_t>(i * 40503u + salt) & 0xFFFFFFu);
  return frame;
}

TEST(WindowDamage, PaintingOnlyTheDamageShowsTheWholeFormAndANoChangePaintsNothing) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  const Picture scene = Pattern(300, 200, 1), bar = Pattern(150, 20, 2);
  const Picture mask = Pattern(20, 30, 3), sprite = Pattern(20, 30, 4);
  FormSlot<ScreenForm> slot(windows, "Screen", [&] { return std::make_unique<ScreenForm>(windows, scene, bar); });
  slot.Show();
  ScreenForm& form = *slot.Get();
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    FormPainter painter;
    WindowDamage damage;
    const int width = 300 * scale, height = 200 * scale;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height, 0xABCDEFu);
    Picture whole;
    std::mt19937 random(20261214 + scale);
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Paints what changed into the window, as the SDL backend does.
    auto present = [&] {
      const DamageList taken = damage.Take(form, painter.PointerArea(form));
      for (const PixelRect& rect : taken.Rects())
        painter.Paint(form, {window.data(), width, height, width}, rect, scale);
      return taken;
    };
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const int change = roll(0, 9);
      const bool none = change == 9;  // a change that changes nothing
      switch (change) {
        case 0: form.GetCanvas()->Clear(); break;
        case 1: form.GetCanvas()->MaskedBlit(mask, sprite, roll(-30, 310), roll(-40, 210)); break;
        case 2: {
          // A new width, of a box with or without a frame, with or without
          // a video, or of a caption.
          const double new_width = roll(0, 150) + 0.5 * roll(0, 1);
          switch (roll(0, 3)) {
            case 0: form.Bar.SetSunkenFrame(roll(0, 1) == 1); [[fallthrough]];
            case 1: form.Bar.SetWidth(new_width); break;
            case 2: form.Caption.SetWidth(new_width); break;
            default: (roll(0, 1) ? form.Framed : form.Video).SetWidth(new_width / 2); break;
          }
          break;
        }
        case 3: form.Caption.SetCaption(std::to_string(roll(0, 99999))); break;
        case 4: form.Caption.SetLeft(roll(-20, 250)); break;
        case 5: form.Video.SetVisible(!form.Video.Visible()); break;
        case 6: {
          // At the box's size mostly, sometimes of another size (a frame in
          // flight while the box changed), sometimes none.
          const bool own = roll(0, 3) == 0;
          VideoFrame frame = Frame(own ? 45 : 90, own ? 31 : 70, static_cast<std::uint32_t>(step));
          if (roll(0, 4) == 0)
            form.Video.hWnd()->Clear();
          else
            form.Video.hWnd()->Present(frame);
          break;
        }
        case 7: {
          VideoFrame frame = Frame(56, 46, static_cast<std::uint32_t>(step));
          form.Framed.hWnd()->Present(frame);
          break;
        }
        case 8:
          if (roll(0, 3) == 0)
            painter.HidePointer();
          else
            painter.ShowPointer(form, roll(-10, 310), roll(-10, 210));
          break;
        case 9: {
          // The figure drawn last, drawn again; the bar set to its own width.
          form.Bar.SetWidth(form.Bar.Width());
          form.GetCanvas()->MaskedBlit(mask, sprite, 140, 100);
          present();  // the figure's first drawing, if it changed anything
          form.GetCanvas()->MaskedBlit(mask, sprite, 140, 100);
          break;
        }
      }
      const DamageList taken = present();
      if (none) {
        EXPECT_TRUE(taken.Empty()) << "a change of no pixel paints nothing";
      }
      painter.Paint(form, whole);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(window[static_cast<std::size_t>(y) * width + x], whole.At(x / scale, y / scale))
              << "at " << x << ", " << y << " after change " << change;
    }
  }
}

TEST(WindowDamage, ANewWidthDamagesOnlyWhatItCanChange) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  const Picture scene = Pattern(300, 200, 1), bar = Pattern(150, 20, 2);
  FormSlot<ScreenForm> slot(windows, "Screen", [&] { return std::make_unique<ScreenForm>(windows, scene, bar); });
  slot.Show();
  ScreenForm& form = *slot.Get();
  VideoFrame frame = Frame(45, 31, 1);
  form.Video.hWnd()->Present(frame);
  Label centred{form, "Centred", {10, 100, 120, 30}, true, "100", {14, 0x00C000, Alignment::Center, false}};
  struct Case {
    const char* what;
    Control& control;
    bool framed;
    PixelRect damage;  // from 100 pixels wide to 97
  };
  const Case cases[] = {
      {"a clip bar", form.Bar, false, {217, 170, 220, 190}},
      {"a framed box", form.Bar, true, {215, 170, 220, 190}},
      {"a left-aligned caption", form.Caption, false, {107, 10, 110, 40}},
      {"a box showing a video", form.Video, false, {40, 60, 140, 130}},
      {"a centred caption", centred, false, {10, 100, 110, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.Bar.SetSunkenFrame(c.framed);
    c.control.SetWidth(100);
    form.TakeDamage();
    c.control.SetWidth(97);
    const DamageList shorter = form.TakeDamage();
    ASSERT_EQ(shorter.Rects().size(), 1u);
    EXPECT_EQ(shorter.Rects()[0], c.damage);
    c.control.SetWidth(100);
    const DamageList longer = form.TakeDamage();
    ASSERT_EQ(longer.Rects().size(), 1u);
    EXPECT_EQ(longer.Rects()[0], c.damage);
  }
}

}  // namespace
