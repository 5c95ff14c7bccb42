// Sprite pairs and the one way the battle draws them.
//
// A SpritePair names the mask and the sprite of a figure by sheet and picture,
// mask first, as "Form7.Picture12" and "Form7.Picture11". It finds its two
// pictures the first time it is drawn and keeps the references: sheets stay
// loaded for the rest of the run, so the frame tick never looks a picture up
// by name twice. Like all battle drawing, this happens on the UI thread only.
//
// DrawPair is how the frame tick (and anything else of the battle) draws a
// pair on the battle canvas: MaskedBlit at (x, y), rounded halves to even.
// When the game has a blit observer installed (BattleServices::blit_observer),
// DrawPair also tells it what was drawn: the mask's and the sprite's names as above and
// the rounded x and y, once per MaskedBlit, in drawing order, also for pairs
// that land wholly off the canvas. The headless simulator's trace uses it;
// the game itself leaves it empty.
#pragma once

#include <functional>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/Picture.h"

namespace render {

// Watches every sprite pair drawn on the battle canvas.
using BlitObserver = std::function<void(std::string_view mask, std::string_view sprite, int x, int y)>;

class SpritePair {
 public:
  constexpr SpritePair(std::string_view mask, std::string_view sprite) : mask_name_(mask), sprite_name_(sprite) {}

  std::string_view MaskName() const { return mask_name_; }
  std::string_view SpriteName() const { return sprite_name_; }

  // The pictures; a name the game does not have is a programming error and
  // aborts on first use.
  const Picture& Mask() const;
  const Picture& Sprite() const;

 private:
  std::string_view mask_name_;
  std::string_view sprite_name_;
  mutable const Picture* mask_ = nullptr;
  mutable const Picture* sprite_ = nullptr;
};

// Where the battle draws: its canvas, and the observer told of every pair.
struct BattleCanvas {
  Canvas& canvas;
  const BlitObserver& observer;
};

// Draws `pair` on the battle canvas with its top-left corner at (x, y).
void DrawPair(const BattleCanvas& target, const SpritePair& pair, double x, double y);

}  // namespace render
