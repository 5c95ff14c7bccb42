// Drawing costs of the battle canvas: one sprite pair, a frame's clear and
// figures, a figure drawn again in place; the painting of a battle-sized
// form, whole (as when a control changed) and the part a figure covers (as
// on most frames), at scales 1 and 3; a frame of the menu's video.
#include <benchmark/benchmark.h>

#include "platform/Canvas.h"
#include "platform/FormPainter.h"
#include "platform/HeadlessBackend.h"
#include "platform/VideoSurface.h"
#include "platform/WindowSystem.h"

namespace {

Picture Pattern(int width, int height, std::uint32_t salt) {
  Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u + salt) & 0xFFFFFFu;
  return picture;
}

void BM_MaskedBlit137x168(benchmark::State& state) {
  const Picture scene = Pattern(1000, 520, 1);
  Canvas canvas(999, 487, &scene);
  canvas.Clear();
  const Picture mask = Pattern(137, 168, 2), sprite = Pattern(137, 168, 3);
  for (auto _ : state) {
    canvas.MaskedBlit(mask, sprite, 420.4, 273);
    benchmark::DoNotOptimize(canvas.pixels().pixels.data());
  }
}
BENCHMARK(BM_MaskedBlit137x168);

// A frame tick's drawing: the clear, then five figures of the player's size
// spread over the walkway (four enemies and the player).
void BM_FrameClearAndFiveFigures(benchmark::State& state) {
  const Picture scene = Pattern(1000, 520, 4);
  const Picture mask = Pattern(137, 168, 2), sprite = Pattern(137, 168, 3);
  Canvas canvas(999, 487, &scene);
  for (auto _ : state) {
    canvas.Clear();
    for (const double x : {30.0, 230.0, 420.0, 610.0, 820.0}) canvas.MaskedBlit(mask, sprite, x, 273);
    benchmark::DoNotOptimize(canvas.pixels().pixels.data());
  }
}
BENCHMARK(BM_FrameClearAndFiveFigures);

// The player standing: the same figure drawn again where it stands, and
// the canvas asked what changed (nothing).
void BM_FigureDrawnAgainInPlace(benchmark::State& state) {
  const Picture scene = Pattern(1000, 520, 8);
  const Picture mask = Pattern(137, 168, 2), sprite = Pattern(137, 168, 3);
  Canvas canvas(999, 487, &scene);
  canvas.MaskedBlit(mask, sprite, 420, 273);
  canvas.TakeDamage();
  for (auto _ : state) {
    canvas.MaskedBlit(mask, sprite, 420, 273);
    benchmark::DoNotOptimize(canvas.TakeDamage());
  }
}
BENCHMARK(BM_FigureDrawnAgainInPlace);

// The battle screen's look: the canvas, two captions, the clip bar.
class BattleLikeForm : public Form {
 public:
  explicit BattleLikeForm(WindowSystem& windows, const Picture& scene, const Picture& bar)
      : Form(windows, FormLayout{"Form5", "Form5", 999, 487, {}, {}, &scene, 0, {}}),
        Picture1(*this, "Picture1", {440, 440, 509, 29}, true, &bar) {
    CreateCanvas();
  }
  Label Label2{*this, "Label2", {840, 16, 41, 33}, true, "$", {21.75, 0x00C000, Alignment::Center, false}};
  Label Label1{*this, "Label1", {888, 16, 89, 33}, true, "1234", {21.75, 0x00C000, Alignment::Left, false}};
  PictureBox Picture1;
};

// Paints `area` of a battle-sized form into a window's pixels, over and
// over, each client pixel a block of state.range(0) x state.range(0).
void PaintBattleSizedForm(benchmark::State& state, PixelRect area) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  const Picture scene = Pattern(1000, 520, 5), bar = Pattern(509, 29, 6);
  BattleLikeForm form(windows, scene, bar);
  FormPainter painter;
  const int scale = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> window(static_cast<std::size_t>(999 * scale) * 487 * scale);
  for (auto _ : state) {
    painter.Paint(form, {window.data(), 999 * scale, 487 * scale, 999 * scale}, area, scale);
    benchmark::DoNotOptimize(window.data());
  }
}

// All of it, as when a control changed.
void BM_PaintBattleSizedForm(benchmark::State& state) { PaintBattleSizedForm(state, {0, 0, 999, 487}); }
BENCHMARK(BM_PaintBattleSizedForm)->Arg(1)->Arg(3);

// The part that one figure covers, as when only the player moved.
void BM_PaintFigureSizedPart(benchmark::State& state) { PaintBattleSizedForm(state, {420, 273, 557, 441}); }
BENCHMARK(BM_PaintFigureSizedPart)->Arg(1)->Arg(3);

// The menu's look: its 1008 x 488 video in a box a pixel larger each way.
class MenuLikeForm : public Form {
 public:
  explicit MenuLikeForm(WindowSystem& windows)
      : Form(windows, FormLayout{"Form1", "Form1", 1009, 489, {}, {}, nullptr, 0, {}}) {}
  PictureBox Picture1{*this, "Picture1", {0, 0, 1009, 489}, true};
};

// One video frame painted into the menu's window, as each new frame is.
void BM_PaintMenuVideoFrame(benchmark::State& state) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  MenuLikeForm form(windows);
  const Picture video = Pattern(1008, 488, 7);
  VideoFrame frame{video.width, video.height, video.width, video.pixels};
  form.Picture1.hWnd()->Present(frame);
  FormPainter painter;
  std::vector<std::uint32_t> window(1009 * 489);
  for (auto _ : state) {
    painter.Paint(form, {window.data(), 1009, 489, 1009}, {0, 0, 1009, 489});
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_PaintMenuVideoFrame);

}  // namespace
