// Drawing costs of the battle canvas: one sprite pair, a frame's clear and
// figures, and the painting of a battle-sized form, whole (as when a control
// changed) and the part a figure covers (as on most frames).
#include <benchmark/benchmark.h>

#include "platform/Canvas.h"
#include "platform/FormPainter.h"
#include "platform/HeadlessBackend.h"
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

// Paints `area` of a battle-sized form into a window's pixels, over and over.
void PaintBattleSizedForm(benchmark::State& state, PixelRect area) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  const Picture scene = Pattern(1000, 520, 5), bar = Pattern(509, 29, 6);
  BattleLikeForm form(windows, scene, bar);
  FormPainter painter;
  std::vector<std::uint32_t> window(999 * 487);
  for (auto _ : state) {
    painter.Paint(form, {window.data(), 999, 487, 999}, area);
    benchmark::DoNotOptimize(window.data());
  }
}

// All of it, as when a control changed.
void BM_PaintBattleSizedForm(benchmark::State& state) { PaintBattleSizedForm(state, {0, 0, 999, 487}); }
BENCHMARK(BM_PaintBattleSizedForm);

// The part that one figure covers, as when only the player moved.
void BM_PaintFigureSizedPart(benchmark::State& state) { PaintBattleSizedForm(state, {420, 273, 557, 441}); }
BENCHMARK(BM_PaintFigureSizedPart);

}  // namespace
