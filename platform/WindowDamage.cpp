/*
 * Gathers a form's damage since the last paint from the form, its canvas, picture boxes whose
 * surface version changed and a moved replay pointer. The box versions and the pointer rectangle
 * from the previous Take are kept for the next comparison. A stale window gets the whole client
 * area instead, and the result is always clipped to the client area.
 */
#include "platform/WindowDamage.h"

#include <algorithm>

#include "platform/Form.h"

DamageList WindowDamage::Take(Form& form, PixelRect pointer) {
  const PixelRect client{0, 0, form.Layout().client_width, form.Layout().client_height};
  DamageList damage = form.TakeDamage();
  if (Canvas* canvas = form.GetCanvas()) damage.Add(canvas->TakeDamage());
  std::vector<std::pair<const PictureBox*, std::uint64_t>> videos;
  for (const Control* control : form.Controls()) {
    const auto* box = dynamic_cast<const PictureBox*>(control);
    if (!box || !box->Visible()) continue;
    const std::uint64_t version = box->hWnd()->Version();
    const auto seen = std::find_if(videos_.begin(), videos_.end(), [box](const auto& v) { return v.first == box; });
    // A box missing from the last list, because it was hidden or is new, is damaged whole as well.
    // Hidden boxes are dropped from the list, so they count as new when shown again.
    if (seen == videos_.end() || seen->second != version) damage.Add(box->InsideArea());
    videos.emplace_back(box, version);
  }
  videos_ = std::move(videos);
  if (pointer != pointer_) {
    damage.Add(pointer_);
    damage.Add(pointer);
    pointer_ = pointer;
  }
  // The sources above have still been drained and the versions and pointer remembered, so the next
  // Take compares against this paint.
  if (stale_) damage = DamageList(client);
  stale_ = false;
  damage.Clip(client);
  return damage;
}
