/*
 * Runs the lifecycle on top of WindowSystem. The constructor registers the slot, and the
 * destructor unloads the form before unregistering it. Load builds the form through Create() and
 * runs Form_Load inside RunHandler. Show loads first, then tells the backend. Unload hands the
 * form to Bury instead of deleting it here.
 */
#include "platform/FormSlot.h"

#include "platform/WindowSystem.h"

FormSlotBase::FormSlotBase(WindowSystem& windows, std::string name)
    : windows_(windows), name_(std::move(name)) {
  windows_.AddSlot(*this);
}

FormSlotBase::~FormSlotBase() {
  Unload();
  windows_.RemoveSlot(*this);
}

void FormSlotBase::Load() {
  if (form_ || windows_.Ended()) return;
  form_ = Create();
  Form* form = form_.get();
  windows_.RunHandler([this, form] {
    windows_.Observe(*form, "Form_Load");
    form->Form_Load();
  });
}

void FormSlotBase::Show() {
  Load();
  // Form_Load may unload the form (leaving form_ null) or end the window system, so both are
  // checked again after Load.
  if (!form_ || !form_->alive_ || windows_.Ended()) return;
  if (form_->visible_) {
    windows_.GetBackend().FormShownAgain(*form_);
    return;
  }
  form_->visible_ = true;
  form_->Invalidate();
  windows_.GetBackend().FormShown(*form_);
}

void FormSlotBase::Hide() {
  if (!form_ || !form_->visible_) return;
  form_->visible_ = false;
  windows_.GetBackend().FormHidden(*form_);
}

void FormSlotBase::Unload() {
  if (!form_) return;
  windows_.FormUnloading(*form_);
  windows_.Bury(std::move(form_));
}
