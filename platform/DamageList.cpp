/*
 * Builds the damage list by feeding every rectangle, whether new, from another list or clipped,
 * through Add, which prices each pair of rectangles with Waste.
 */
#include "platform/DamageList.h"

#include <limits>

std::int64_t AreaOf(PixelRect rect) {
  if (rect.Empty()) return 0;
  return static_cast<std::int64_t>(rect.right - rect.left) * (rect.bottom - rect.top);
}

namespace {

// The pixels the union of `a` and `b` paints that neither of them holds.
std::int64_t Waste(PixelRect a, PixelRect b) {
  // Adding the overlap back counts shared pixels once; {0,0,10,10} and {20,0,30,10} give 300 - 100
  // - 100 + 0 = 100, under kRectCost, so the pair merges.
  return AreaOf(Union(a, b)) - AreaOf(a) - AreaOf(b) + AreaOf(Intersect(a, b));
}

}  // namespace

void DamageList::Add(PixelRect rect) {
  if (rect.Empty()) return;
  // A merged rectangle is larger and may now be worth merging with others.
  for (std::size_t i = 0; i < rects_.size();) {
    if (Waste(rects_[i], rect) < kRectCost) {
      rect = Union(rects_[i], rect);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  rects_.push_back(rect);
  if (rects_.size() <= kMostRects) return;
  std::size_t best_a = 0, best_b = 1;
  std::int64_t least = std::numeric_limits<std::int64_t>::max();
  for (std::size_t a = 0; a < rects_.size(); ++a)
    for (std::size_t b = a + 1; b < rects_.size(); ++b)
      if (const std::int64_t waste = Waste(rects_[a], rects_[b]); waste < least) {
        least = waste;
        best_a = a;
        best_b = b;
      }
  const PixelRect merged = Union(rects_[best_a], rects_[best_b]);
  // best_b is always above best_a, so erasing it first leaves best_a's index valid for the second
  // erase.
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_b));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_a));
  // Two entries are gone, so the list stays within kMostRects and this call cannot cap again, but
  // the merged rectangle may still absorb cheap neighbours.
  Add(merged);
}

void DamageList::Add(const DamageList& other) {
  for (const PixelRect& rect : other.rects_) Add(rect);
}

void DamageList::Clip(PixelRect bounds) {
  std::vector<PixelRect> clipped = std::move(rects_);
  // A moved-from vector's state is unspecified, so it is cleared before Add refills it; Add drops
  // the empty results of rectangles outside bounds.
  rects_.clear();
  for (const PixelRect& rect : clipped) Add(Intersect(rect, bounds));
}

std::int64_t DamageList::Area() const {
  std::int64_t area = 0;
  for (const PixelRect& rect : rects_) area += AreaOf(rect);
  return area;
}
