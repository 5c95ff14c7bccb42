/*
 * Holds a form's controls, timers, canvas and pending damage, which Damage collects and TakeDamage
 * hands over.
 */
#include "platform/Form.h"

#include <utility>

#include "platform/Timer.h"
#include "platform/WindowSystem.h"

Form::Form(WindowSystem& windows, FormLayout layout) : windows_(windows), layout_(std::move(layout)) {}

Form::~Form() = default;

Control* Form::FindControl(const std::string& name) const {
  for (Control* control : controls_)
    if (control->Name() == name) return control;
  return nullptr;
}

Timer* Form::FindTimer(const std::string& name) const {
  for (Timer* timer : timers_)
    if (timer->Name() == name) return timer;
  return nullptr;
}

void Form::Refresh() {
  // An unloaded or hidden form is not repainted at once.
  if (alive_ && visible_) windows_.GetBackend().RefreshNow(*this);
}

void Form::FrameClosed() { windows_.End(); }

void Form::Damage(PixelRect area) {
  // Counted before clipping, so damage lying wholly outside the client area still bumps the
  // version.
  ++paint_version_;
  damage_.Add(Intersect(area, {0, 0, layout_.client_width, layout_.client_height}));
}

// Swaps in an empty list, so each mark is handed out once.
DamageList Form::TakeDamage() { return std::exchange(damage_, DamageList{}); }

void Form::CreateCanvas() {
  canvas_.emplace(layout_.client_width, layout_.client_height, layout_.background);
  canvas_->Clear();
}
