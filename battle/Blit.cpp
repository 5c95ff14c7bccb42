// Drawing sprite pairs on the battle canvas; see Blit.h.
#include "battle/Blit.h"

#include "assets/Pictures.h"

namespace render {
namespace {

// "Form7.Picture12" -> the picture Picture12 of the sheet Form7.
const Picture& Lookup(std::string_view full_name) {
  const std::size_t dot = full_name.find('.');
  return assets::Get(full_name.substr(0, dot), dot == std::string_view::npos ? "" : full_name.substr(dot + 1));
}

}  // namespace

const Picture& SpritePair::Mask() const {
  if (!mask_) mask_ = &Lookup(mask_name_);
  return *mask_;
}

const Picture& SpritePair::Sprite() const {
  if (!sprite_) sprite_ = &Lookup(sprite_name_);
  return *sprite_;
}

void DrawPair(const BattleCanvas& target, const SpritePair& pair, double x, double y) {
  target.canvas.MaskedBlit(pair.Mask(), pair.Sprite(), x, y);
  if (target.observer) target.observer(pair.MaskName(), pair.SpriteName(), RoundHalfEven(x), RoundHalfEven(y));
}

}  // namespace render
