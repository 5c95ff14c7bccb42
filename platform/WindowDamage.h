// WindowDamage: what changed on a form since its window was last painted.
//
// Between two paints of a window, controls change (Form::TakeDamage: where
// each was and where it is, or for a new width the strip it changes),
// figures are drawn on the canvas (Canvas::TakeDamage: where its pixels
// changed), picture boxes get new video frames (the inside of the frame of
// each visible box whose surface moved on) and a replay's pointer moves
// (where it was and where it is). Take() gathers all of it into one list of
// rectangles, or the whole client area when the window must be painted
// whole: new, shown again, uncovered or laid out anew (MarkStale). Nothing
// else is painted or sent, so a drawing or a refresh that changed no pixel
// costs nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/DamageList.h"
#include "platform/Picture.h"

class Form;
class PictureBox;

class WindowDamage {
 public:
  void MarkStale() { stale_ = true; }
  bool Stale() const { return stale_; }

  // What changed on `form`, cut to its client area; `pointer` is where a
  // replay's pointer is drawn on it now (empty when it is not). Starts afresh.
  DamageList Take(Form& form, PixelRect pointer);

 private:
  bool stale_ = true;
  // Each visible picture box with its surface's version when last taken.
  std::vector<std::pair<const PictureBox*, std::uint64_t>> videos_;
  PixelRect pointer_;
};
