// FormPainter: draws a form as a player sees it.
//
// Layers, bottom up: the window colour, the background picture (or the canvas
// when the form has one), then every visible control from the bottom of the
// stacking order up, while the game is paused a dim veil with "Пауза"
// (or the window system's notice) in the middle of the client area, a
// watched replay's status bar along the bottom-left corner when one is shown,
// and on top of all a replay's pointer when one is shown on the form. A
// picture box shows its background colour, its picture from its top-left
// corner (inside its frame, if it has one) or, while a video plays into it,
// the video frame scaled to the inside of its frame. Everything is cut off at
// the control's rectangle and at the client area. Both backends use it: the
// SDL one for the real window, where it repaints only the parts that
// changed, the headless one for snapshots. Painting a part costs only what
// shows there: nothing under a control that hides all of it, no background
// colour under a box's video or picture, and a video frame of the box's size
// is one copy. At a window scale above 1 every pixel of the form becomes a
// square block of scale x scale device pixels, videos included, so the
// picture is the scale-1 one enlarged exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/TextRenderer.h"

class FormPainter {
 public:
  // Paints the whole of `form` into `out`, which takes the size of the client area.
  void Paint(const Form& form, Picture& out);
  // Paints the part of `form` inside `area` into `out`, whose pixels match
  // the client area's; nothing outside `area` is touched.
  void Paint(const Form& form, const PixelTarget& out, PixelRect area);
  // The same at a window scale: `area` is in the form's client pixels, `out`
  // in device pixels (the client area times `scale`); the part of `out` that
  // `area` covers is painted, nothing else.
  void Paint(const Form& form, const PixelTarget& out, PixelRect area, int scale);

  // A replay's pointer: a yellow ring with a dot, outlined in black, centred
  // on client point (x, y) of `form`, on one form at a time. Never part of
  // the form's pixels or canvas; only painted over them.
  void ShowPointer(const Form& form, int x, int y);
  void HidePointer() { pointer_form_ = nullptr; }
  // The part of `form`'s client pixels the pointer covers; empty when it is
  // not on this form.
  PixelRect PointerArea(const Form& form) const;
  // A watched replay's status (its time, length and speed): one line of
  // small light text on a dark strip in the bottom-left corner of every
  // form; never part of the form's pixels or canvas. Empty for none.
  void ShowStatus(std::string text) { status_ = std::move(text); }
  const std::string& ShownStatus() const { return status_; }

  // Box columns [left, left + length) showing the video frame's columns
  // [source, source + length).
  struct ColumnRun {
    int left, source, length;
  };

 private:
  void PaintPictureBox(const PictureBox& box, const PixelTarget& out, PixelRect area);
  void PaintLabel(const Label& label, const PixelTarget& out, PixelRect area);
  void PaintPauseVeil(const FormLayout& layout, const std::string& notice, const PixelTarget& out, PixelRect area);
  void PaintPointer(const PixelTarget& out, PixelRect area) const;
  void PaintStatus(const FormLayout& layout, const PixelTarget& out, PixelRect area);

  TextRenderer text_;
  std::vector<ColumnRun> column_runs_;  // scratch, for scaling a video frame
  Picture unscaled_;  // the form at scale 1, where a scaled paint draws first
  const Form* pointer_form_ = nullptr;  // compared, never dereferenced
  int pointer_x_ = 0, pointer_y_ = 0;
  std::string status_;
};
