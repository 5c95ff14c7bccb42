// FormSlot: where a screen lives, and its lifecycle.
//
// A slot holds at most one instance of its form. Show() loads the form if it
// is not loaded (constructing it, then running Form_Load once) and makes it
// visible, modeless; showing a visible form changes nothing, except that its
// window comes to the front if another one covers it. Hide() keeps the
// form and all its state. Unload() stops its timers, closes its window and
// destroys it; a later Show() creates it afresh.
//
// Unloading a form from inside one of its own handlers is safe: the running
// handler finishes on the live object, the form is destroyed once the event
// that is being handled is over, and nothing of it fires in the meantime.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Form.h"

class WindowSystem;

class FormSlotBase {
 public:
  FormSlotBase(WindowSystem& windows, std::string name);
  virtual ~FormSlotBase();
  FormSlotBase(const FormSlotBase&) = delete;
  FormSlotBase& operator=(const FormSlotBase&) = delete;

  const std::string& Name() const { return name_; }
  bool Loaded() const { return form_ != nullptr; }
  bool Visible() const { return form_ && form_->Visible(); }
  Form* GetForm() const { return form_.get(); }

  void Load();
  void Show();
  void Hide();
  void Unload();

 protected:
  virtual std::unique_ptr<Form> Create() = 0;

 private:
  WindowSystem& windows_;
  std::string name_;
  std::unique_ptr<Form> form_;
};

template <typename T>
class FormSlot : public FormSlotBase {
 public:
  FormSlot(WindowSystem& windows, std::string name, std::function<std::unique_ptr<T>()> factory)
      : FormSlotBase(windows, std::move(name)), factory_(std::move(factory)) {}

  // The loaded form, or nullptr.
  T* Get() const { return static_cast<T*>(GetForm()); }
  T* operator->() const { return Get(); }

 protected:
  std::unique_ptr<Form> Create() override { return factory_(); }

 private:
  std::function<std::unique_ptr<T>()> factory_;
};
