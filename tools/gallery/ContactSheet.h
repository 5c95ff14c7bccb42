// The gallery's contact sheet: every built-in picture on one page.
//
// The pictures are grouped by sheet or screen. A plain picture is shown once,
// labelled with every name that shows it and its size. A sprite pair is shown
// as three tiles, the sprite, the mask, and the pair drawn with MaskedBlit over
// a piece of the sewer background at the height where figures walk.
#pragma once

#include "platform/Picture.h"
#include "tools/gallery/LabelFont.h"

Picture DrawContactSheet(const LabelFont& font, const LabelFont& heading_font);
