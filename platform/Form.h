// Form: one top-level window of the game with its controls and timers.
//
// A screen is a subclass of Form whose controls and timers are members under
// their own names, and whose event handlers are its methods (Form_Load,
// Form_MouseMove, Timer1_Timer, Picture2_Click...). The form's lifecycle
// (load, show, hide, unload) belongs to its FormSlot; see FormSlot.h.
//
// A form may have a canvas: a persistent picture of its client area that lies
// under all controls and replaces the background while it exists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/DamageList.h"
#include "platform/Picture.h"

class Timer;
class WindowSystem;

struct FormLayout {
  std::string name;     // "Form5"
  std::string caption;  // the title bar's text
  int client_width = 0;
  int client_height = 0;
  // Desktop position of the client area's top-left corner; none lets the
  // window system choose.
  std::optional<int> left;
  std::optional<int> top;
  const Picture* background = nullptr;  // drawn from the top-left corner
  std::uint32_t back_color = 0;         // where the background does not reach
  // The form whose window this one belongs to: shown, it stays in front of
  // that window. Empty for an independent window.
  std::string owner = {};
};

class Form {
 public:
  Form(WindowSystem& windows, FormLayout layout);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  WindowSystem& Windows() const { return windows_; }
  const FormLayout& Layout() const { return layout_; }
  const std::string& Name() const { return layout_.name; }
  bool Visible() const { return visible_; }

  // Controls from the top of the stacking order down, and timers in
  // declaration order.
  const std::vector<Control*>& Controls() const { return controls_; }
  const std::vector<Timer*>& Timers() const { return timers_; }
  Control* FindControl(const std::string& name) const;
  Timer* FindTimer(const std::string& name) const;

  // The battle canvas, if this form has one.
  Canvas* GetCanvas() { return canvas_ ? &*canvas_ : nullptr; }
  const Canvas* GetCanvas() const { return canvas_ ? &*canvas_ : nullptr; }
  // Shows the canvas at once instead of after the running handler.
  void Refresh();

  // Events of the form's own surface, which gets the mouse only where no
  // visible control lies.
  virtual void Form_Load() {}
  virtual void Form_MouseMove(const MouseEvent&) {}
  virtual void Form_MouseDown(const MouseEvent&) {}
  virtual void Form_MouseUp(const MouseEvent&) {}
  virtual void Form_Click() {}
  // The player closes the window through its frame. Closing a screen ends the
  // program unless the screen says otherwise.
  virtual void FrameClosed();

  // Marks the whole form for repainting (the pause's veil comes or goes).
  void Invalidate() { Damage({0, 0, layout_.client_width, layout_.client_height}); }
  // Marks a part of the client area for repainting; controls call it when
  // they change, with where they were and where they are.
  void Damage(PixelRect area);
  // Grows with every Invalidate() and Damage(), also of a part nobody sees.
  std::uint64_t PaintVersion() const { return paint_version_; }
  // What was marked since the last call, cut to the client area; the next
  // call starts afresh. (The canvas keeps its own; see Canvas::TakeDamage.)
  DamageList TakeDamage();

 protected:
  void CreateCanvas();

 private:
  friend class Control;
  friend class Timer;
  friend class FormSlotBase;
  friend class WindowSystem;

  WindowSystem& windows_;
  FormLayout layout_;
  bool visible_ = false;
  bool alive_ = true;  // false once unloaded, while it waits to be destroyed
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  std::optional<Canvas> canvas_;
  std::uint64_t paint_version_ = 0;
  DamageList damage_;
};
