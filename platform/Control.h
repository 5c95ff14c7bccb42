// Controls: the named child elements of a form.
//
// A control has a rectangle in the form's client area (left, top, a real
// width, height), a visible flag and four mouse events. Controls are listed on
// their form from the top of the stacking order down: the first control
// created lies above every later one. A point (x, y) lies on a control when
// left <= x < left + width and top <= y < top + height; the topmost visible
// control there gets the mouse, and where no visible control lies, the form's
// own surface does. Every change that a player could see marks the part of
// the form it touches for repainting: where the control was and where it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Picture.h"
#include "platform/VideoSurface.h"

class Form;

// A mouse event as the handlers see it: the button (1 left, 2 right, 4 middle;
// 0 for a move), the modifier keys (unused by the game) and the position in
// pixels relative to the control, or to the client area for the form's surface.
struct MouseEvent {
  int button = 0;
  int shift = 0;
  double x = 0;
  double y = 0;
};

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

class Control {
 public:
  Control(Form& owner, std::string name, Rect rect, bool visible);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Form& Owner() const { return owner_; }

  double Left() const { return rect_.left; }
  double Top() const { return rect_.top; }
  double Width() const { return rect_.width; }
  double Height() const { return rect_.height; }
  bool Visible() const { return visible_; }
  void SetLeft(double left);
  void SetTop(double top);
  void SetWidth(double width);
  void SetVisible(bool visible);

  bool Contains(double x, double y) const;
  // The pixels the control covers on screen: its edges rounded to the nearest pixel.
  PixelRect DrawnArea() const;

  std::function<void(const MouseEvent&)> MouseMove;
  std::function<void(const MouseEvent&)> MouseDown;
  std::function<void(const MouseEvent&)> MouseUp;
  std::function<void()> Click;

 protected:
  // Marks what the player may see change: the control's area before the
  // change (`before`, when it was visible then) and its area now.
  void Changed(PixelRect before, bool was_visible);
  // A change in place: the control's own area.
  void Changed() { Changed(DrawnArea(), visible_); }
  // The control's size changed.
  virtual void Resized() {}
  // For a change of width: whether what the control shows stays in place
  // from its left edge, and then how many columns at its right edge move
  // with that edge (a frame); nullopt when a new width may change all of it.
  virtual std::optional<int> ColumnsMovingWithTheRightEdge() const { return std::nullopt; }

 private:
  Form& owner_;
  std::string name_;
  Rect rect_;
  bool visible_;
};

// A box that shows a picture from its top-left corner, cut off at its edges,
// over its background colour; it can carry a thin sunken frame, and a video
// can be drawn into its display surface (hWnd), which then covers the box
// inside its frame. The surface is told the size of that part, so a video
// player can hand over its pictures at that size.
class PictureBox : public Control {
 public:
  PictureBox(Form& owner, std::string name, Rect rect, bool visible,
             const Picture* picture = nullptr, std::uint32_t back_color = 0);
  ~PictureBox() override;

  const Picture* GetPicture() const { return picture_; }
  void SetPicture(const Picture* picture);
  // Takes the whole picture of another box; position, size and frame stay.
  void TakePictureOf(const PictureBox& other) { SetPicture(other.GetPicture()); }

  std::uint32_t BackColor() const { return back_color_; }
  bool SunkenFrame() const { return sunken_frame_; }
  void SetSunkenFrame(bool sunken);
  // The part of DrawnArea() inside the frame, where the picture or video shows.
  PixelRect InsideArea() const;

  // The display surface a video control draws into.
  const std::shared_ptr<VideoSurface>& hWnd() const { return surface_; }

 private:
  void Resized() override;
  std::optional<int> ColumnsMovingWithTheRightEdge() const override;

  const Picture* picture_;
  std::uint32_t back_color_;
  bool sunken_frame_ = false;
  std::shared_ptr<VideoSurface> surface_;
};

enum class Alignment { Left, Center, Right };

// A caption in the Times New Roman style font (Liberation Serif, metrically
// the same) at a size in points taken at 96 dots per inch, regular weight.
// Labels are transparent unless given a background colour.
struct LabelStyle {
  double points = 8.25;
  std::uint32_t color = 0;
  Alignment alignment = Alignment::Left;
  bool word_wrap = false;
};

class Label : public Control {
 public:
  Label(Form& owner, std::string name, Rect rect, bool visible, std::string caption,
        LabelStyle style);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const LabelStyle& Style() const { return style_; }
  std::uint32_t ForeColor() const { return style_.color; }
  void SetForeColor(std::uint32_t color);

 private:
  std::optional<int> ColumnsMovingWithTheRightEdge() const override;

  std::string caption_;
  LabelStyle style_;
};

// A picture without a frame, or with no picture an invisible click area.
class Image : public Control {
 public:
  Image(Form& owner, std::string name, Rect rect, bool visible, const Picture* picture = nullptr);

  const Picture* GetPicture() const { return picture_; }

 private:
  std::optional<int> ColumnsMovingWithTheRightEdge() const override { return 0; }

  const Picture* picture_;
};
