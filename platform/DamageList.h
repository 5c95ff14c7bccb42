// DamageList: the parts of a window that must be painted and sent again.
//
// A short list of rectangles of a form's client pixels. Each rectangle is
// painted and sent to the display on its own, which costs a little on top of
// its pixels (a request to the X server, a walk over the form's controls), so
// Add() merges a new rectangle with any it overlaps or lies so near that
// their union wastes fewer than kRectCost pixels, and goes on merging until
// no two rectangles of the list would be cheaper as one. The list holds at
// most kMostRects rectangles: past that, the two whose union wastes the
// fewest pixels become one. Empty rectangles add nothing; the list never
// holds one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Picture.h"

class DamageList {
 public:
  static constexpr std::size_t kMostRects = 16;
  // What sending a rectangle costs beyond its pixels, in pixels.
  static constexpr std::int64_t kRectCost = 1024;

  DamageList() = default;
  explicit DamageList(PixelRect rect) { Add(rect); }

  void Add(PixelRect rect);
  void Add(const DamageList& other);
  // Cuts every rectangle to `bounds`, dropping those outside.
  void Clip(PixelRect bounds);
  void Clear() { rects_.clear(); }

  bool Empty() const { return rects_.empty(); }
  const std::vector<PixelRect>& Rects() const { return rects_; }
  // The pixels of all rectangles together, overlaps counted once per rectangle.
  std::int64_t Area() const;

 private:
  std::vector<PixelRect> rects_;
};

// The pixels of a rectangle (none for an empty one).
std::int64_t AreaOf(PixelRect rect);
