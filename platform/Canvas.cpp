#include "platform/Canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

int RoundHalfEven(double value) {
  // Positions beyond a billion pixels (or not a number) stay that far off, so
  // the conversion to int cannot overflow.
  constexpr double kFarOff = 1e9;
  if (!(value > -kFarOff)) return -static_cast<int>(kFarOff);
  if (value > kFarOff) return static_cast<int>(kFarOff);
  // nearbyint rounds with the current rounding mode, which is to-nearest-even.
  return static_cast<int>(std::nearbyint(value));
}

Canvas::Canvas(int width, int height, const Picture* background) : background_(background) {
  pixels_.width = width;
  pixels_.height = height;
  pixels_.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  touched_.Add(pixels_.Bounds());
  ink_.Add(pixels_.Bounds());
}

namespace {

// The rectangle around the pixels of `area` where `now` and `before` differ
// (empty when none does); both pictures have the same size.
PixelRect ChangedWithin(const Picture& now, const Picture& before, PixelRect area) {
  PixelRect changed{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * now.width;
    const std::uint32_t* a = &now.pixels[row + area.left];
    const std::uint32_t* b = &before.pixels[row + area.left];
    const int columns = area.right - area.left;
    // Most rows of a figure drawn again where it stood are unchanged.
    if (std::memcmp(a, b, static_cast<std::size_t>(columns) * sizeof *a) == 0) continue;
    const auto first = std::mismatch(a, a + columns, b);
    int last = columns - 1;
    while (a[last] == b[last]) --last;
    changed.left = std::min(changed.left, area.left + static_cast<int>(first.first - a));
    changed.right = std::max(changed.right, area.left + last + 1);
    changed.top = std::min(changed.top, y);
    changed.bottom = y + 1;
  }
  return changed.Empty() ? PixelRect{} : changed;
}

void CopyArea(const Picture& from, Picture& to, PixelRect area) {
  for (int y = area.top; y < area.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * from.width;
    std::copy(from.pixels.begin() + static_cast<std::ptrdiff_t>(row + area.left),
              from.pixels.begin() + static_cast<std::ptrdiff_t>(row + area.right),
              to.pixels.begin() + static_cast<std::ptrdiff_t>(row + area.left));
  }
}

}  // namespace

DamageList Canvas::TakeDamage() {
  DamageList damage;
  if (taken_.pixels.empty()) {
    // The first call: all of it is new.
    taken_ = pixels_;
    touched_.Clear();
    damage.Add(pixels_.Bounds());
    return damage;
  }
  for (const PixelRect& area : touched_.Rects()) {
    const PixelRect changed = ChangedWithin(pixels_, taken_, area);
    CopyArea(pixels_, taken_, changed);
    damage.Add(changed);
  }
  touched_.Clear();
  return damage;
}

void Canvas::Clear() {
  // The frame tick clears the canvas 11 times a second; the canvas differs
  // from its background only where figures were drawn since the last clear,
  // so only those parts are copied back, row by row.
  const int background_width = background_ ? background_->width : 0;
  const int background_height = background_ ? background_->height : 0;
  for (const PixelRect& cleared : ink_.Rects()) {
    const int columns = std::clamp(background_width - cleared.left, 0, cleared.right - cleared.left);
    for (int y = cleared.top; y < cleared.bottom; ++y) {
      std::uint32_t* row = &pixels_.pixels[static_cast<std::size_t>(y) * pixels_.width];
      int copied = 0;
      if (y < background_height && columns > 0) {
        const std::uint32_t* source =
            &background_->pixels[static_cast<std::size_t>(y) * background_width + cleared.left];
        std::copy(source, source + columns, row + cleared.left);
        copied = columns;
      }
      std::fill(row + cleared.left + copied, row + cleared.right, 0u);
    }
    touched_.Add(cleared);
  }
  ink_.Clear();
  ++version_;
}

void Canvas::MaskedBlit(const Picture& mask, const Picture& sprite, double x, double y) {
  assert(mask.width == sprite.width && mask.height == sprite.height);
  const int left = RoundHalfEven(x);
  const int top = RoundHalfEven(y);
  Combine(mask, sprite, left, top);
  // In 64 bits, like Combine: a figure far off the canvas must not overflow.
  const auto clamp = [](long long value, int high) { return static_cast<int>(std::clamp<long long>(value, 0, high)); };
  const PixelRect drawn{clamp(left, width()), clamp(top, height()), clamp(static_cast<long long>(left) + mask.width, width()),
                        clamp(static_cast<long long>(top) + mask.height, height())};
  touched_.Add(drawn);
  ink_.Add(drawn);
  ++version_;
}

void Canvas::Combine(const Picture& mask, const Picture& sprite, int left, int top) {
  // Work in 64 bits so that positions far off the canvas cannot overflow.
  const long long x0 = std::max<long long>(0, left);
  const long long y0 = std::max<long long>(0, top);
  const long long x1 = std::min<long long>(pixels_.width, static_cast<long long>(left) + mask.width);
  const long long y1 = std::min<long long>(pixels_.height, static_cast<long long>(top) + mask.height);
  if (x0 >= x1 || y0 >= y1) return;
  const auto columns = static_cast<std::size_t>(x1 - x0);
  for (long long y = y0; y < y1; ++y) {
    std::uint32_t* dst = &pixels_.pixels[static_cast<std::size_t>(y * pixels_.width + x0)];
    const std::size_t from = static_cast<std::size_t>((y - top) * mask.width + (x0 - left));
    const std::uint32_t* m = &mask.pixels[from];
    const std::uint32_t* s = &sprite.pixels[from];
    for (std::size_t x = 0; x < columns; ++x) dst[x] = ((dst[x] & m[x]) | s[x]) & 0x00FFFFFFu;
  }
}
