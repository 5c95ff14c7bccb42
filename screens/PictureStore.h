// Picture stores: hidden picture boxes that only hold a picture, which a
// screen copies into a visible box (a button's highlight, a hint). A store
// lies at (0, 0) and is its picture's size.
#pragma once

#include "platform/Control.h"
#include "platform/Picture.h"

inline Rect StoreRect(const Picture& picture) {
  return {0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height)};
}
