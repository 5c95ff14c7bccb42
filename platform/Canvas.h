// Canvas: the battle screen's persistent drawing surface.
//
// The canvas holds a picture of the form's client area over a background
// picture that it is given once. Clear() puts the background back over all of
// it (black where the background does not reach); MaskedBlit() draws a sprite
// pair the classic way: the mask with a bitwise AND, then the sprite with a
// bitwise OR, channel by channel, so a black-on-white mask and a
// figure-on-black sprite leave the background untouched around the figure. Positions are real numbers
// rounded to the nearest pixel, halves to the even one; whatever falls outside
// the canvas is dropped. The window shows the canvas; Version() changes with
// every drawing, and TakeDamage() tells where the pixels differ from what
// they were when it was last called, so a backend paints and sends only that
// part of the window again: a drawing that changed no pixel (the same figure
// drawn again in its place, or cleared and drawn again within one handler)
// costs nothing there.
#pragma once

#include <cstdint>

#include "platform/DamageList.h"
#include "platform/Picture.h"

// Rounds to the nearest integer, a value exactly halfway going to the even one
// (2.5 -> 2, 3.5 -> 4, -540.5 -> -540).
int RoundHalfEven(double value);

class Canvas {
 public:
  // A new canvas is black until the first Clear(). The background must stay
  // alive and unchanged as long as the canvas (the game's pictures do).
  Canvas(int width, int height, const Picture* background);

  int width() const { return pixels_.width; }
  int height() const { return pixels_.height; }
  const Picture& pixels() const { return pixels_; }
  std::uint64_t Version() const { return version_; }

  // Copies the background from its top-left corner; parts of the canvas that
  // the background does not reach become black.
  void Clear();

  // Draws `sprite` through `mask` with its top-left corner at (x, y). Mask and
  // sprite must have the same size.
  void MaskedBlit(const Picture& mask, const Picture& sprite, double x, double y);

  // Where the canvas differs from what it was at the last call (all of it
  // at the first): for every part that drawings touched since, the
  // rectangle around the pixels that changed there. The next call starts
  // afresh.
  DamageList TakeDamage();

 private:
  // Puts (canvas pixel AND mask pixel) OR sprite pixel over the part of the
  // pair placed at (left, top) that lies on the canvas.
  void Combine(const Picture& mask, const Picture& sprite, int left, int top);

  Picture pixels_;
  const Picture* background_;
  std::uint64_t version_ = 0;
  // The canvas as it was at the last TakeDamage(), and where drawings
  // touched it since.
  Picture taken_;
  DamageList touched_;
  // Where the canvas may differ from its background: everywhere until the
  // first Clear(), then where figures were drawn since the last one.
  DamageList ink_;
};
