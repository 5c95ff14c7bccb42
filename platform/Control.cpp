#include "platform/Control.h"

#include <algorithm>
#include <cmath>

#include "platform/Form.h"
#include "platform/WindowSystem.h"

Control::Control(Form& owner, std::string name, Rect rect, bool visible)
    : owner_(owner), name_(std::move(name)), rect_(rect), visible_(visible) {
  owner_.controls_.push_back(this);
}

Control::~Control() { std::erase(owner_.controls_, this); }

void Control::Changed(PixelRect before, bool was_visible) {
  // A change nobody can see still counts as one (Form::PaintVersion).
  owner_.Damage(was_visible ? before : PixelRect{});
  if (visible_) owner_.Damage(DrawnArea());
}

void Control::SetLeft(double left) {
  if (left == rect_.left) return;
  const PixelRect before = DrawnArea();
  rect_.left = left;
  Changed(before, visible_);
}

void Control::SetTop(double top) {
  if (top == rect_.top) return;
  const PixelRect before = DrawnArea();
  rect_.top = top;
  Changed(before, visible_);
}

void Control::SetWidth(double width) {
  if (width == rect_.width) return;
  const PixelRect before = DrawnArea();
  rect_.width = width;
  Resized();
  const std::optional<int> moving = ColumnsMovingWithTheRightEdge();
  if (!moving || !visible_) {
    Changed(before, visible_);
    return;
  }
  // Only what lies between the old and the new right edge changes, and what
  // moves with that edge: a clip bar one step shorter changes that step.
  const PixelRect now = DrawnArea();
  owner_.Damage({std::max(now.left, std::min(before.right, now.right) - *moving), now.top,
                 std::max(before.right, now.right), now.bottom});
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(DrawnArea(), !visible);
}

namespace {

constexpr int kSunkenFrameDepth = 2;  // pixels

// A position or size in whole pixels, rounded half away from zero. Values
// beyond a billion pixels (or not a number) stay a billion off, so that a
// corner plus a size still fits an int.
int WholePixels(double value) {
  constexpr double kFarOff = 1e9;
  if (!(value > -kFarOff)) return -static_cast<int>(kFarOff);
  if (value > kFarOff) return static_cast<int>(kFarOff);
  return static_cast<int>(std::lround(value));
}

}  // namespace

PixelRect Control::DrawnArea() const {
  const int left = WholePixels(rect_.left);
  const int top = WholePixels(rect_.top);
  return {left, top, left + WholePixels(rect_.width), top + WholePixels(rect_.height)};
}

bool Control::Contains(double x, double y) const {
  return rect_.left <= x && x < rect_.left + rect_.width && rect_.top <= y &&
         y < rect_.top + rect_.height;
}

PictureBox::PictureBox(Form& owner, std::string name, Rect rect, bool visible,
                       const Picture* picture, std::uint32_t back_color)
    : Control(owner, std::move(name), rect, visible),
      picture_(picture),
      back_color_(back_color),
      surface_(std::make_shared<VideoSurface>(owner.Windows().GetBackend().VideoWaker())) {
  Resized();
}

PictureBox::~PictureBox() { surface_->Detach(); }

PixelRect PictureBox::InsideArea() const {
  const PixelRect rect = DrawnArea();
  const int frame = sunken_frame_ ? kSunkenFrameDepth : 0;
  return {rect.left + frame, rect.top + frame, rect.right - frame, rect.bottom - frame};
}

void PictureBox::SetSunkenFrame(bool sunken) {
  if (sunken == sunken_frame_) return;
  sunken_frame_ = sunken;
  Resized();
  Changed();
}

void PictureBox::Resized() {
  const PixelRect inside = InsideArea();
  surface_->SetShownSize(inside.right - inside.left, inside.bottom - inside.top);
}

std::optional<int> PictureBox::ColumnsMovingWithTheRightEdge() const {
  // A video is scaled to the box, so any width changes all of it.
  if (surface_->HasFrame()) return std::nullopt;
  return sunken_frame_ ? kSunkenFrameDepth : 0;
}

void PictureBox::SetPicture(const Picture* picture) {
  if (picture == picture_) return;
  picture_ = picture;
  Changed();
}

Label::Label(Form& owner, std::string name, Rect rect, bool visible, std::string caption,
             LabelStyle style)
    : Control(owner, std::move(name), rect, visible), caption_(std::move(caption)), style_(style) {}

void Label::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

std::optional<int> Label::ColumnsMovingWithTheRightEdge() const {
  // Centred, right-aligned or wrapped text is laid out by the width.
  if (style_.alignment != Alignment::Left || style_.word_wrap) return std::nullopt;
  return 0;
}

void Label::SetForeColor(std::uint32_t color) {
  if (color == style_.color) return;
  style_.color = color;
  Changed();
}

Image::Image(Form& owner, std::string name, Rect rect, bool visible, const Picture* picture)
    : Control(owner, std::move(name), rect, visible), picture_(picture) {}
