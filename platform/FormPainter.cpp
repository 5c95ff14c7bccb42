#include "platform/FormPainter.h"

#include <algorithm>
#include <cmath>

namespace {

struct PixelRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

PixelRect RectOf(const Control& control) {
  const int left = static_cast<int>(std::lround(control.Left()));
  const int top = static_cast<int>(std::lround(control.Top()));
  return {left, top, left + static_cast<int>(std::lround(control.Width())),
          top + static_cast<int>(std::lround(control.Height()))};
}

PixelRect Intersect(PixelRect a, PixelRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

std::uint32_t& At(Picture& out, int x, int y) {
  return out.pixels[static_cast<std::size_t>(y) * out.width + x];
}

void Fill(Picture& out, PixelRect area, std::uint32_t color) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) At(out, x, y) = color;
}

// Copies `picture` with its top-left corner at (left, top), inside `clip`.
void Blit(Picture& out, const Picture& picture, int left, int top, PixelRect clip) {
  const PixelRect area = Intersect(clip, {left, top, left + picture.width, top + picture.height});
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) At(out, x, y) = picture.At(x - left, y - top);
}

// Nearest-neighbour scaling of `picture` onto the whole of `box`, inside `clip`.
void BlitScaled(Picture& out, const Picture& picture, PixelRect box, PixelRect clip) {
  const int box_width = box.right - box.left;
  const int box_height = box.bottom - box.top;
  if (box_width <= 0 || box_height <= 0) return;
  const PixelRect area = Intersect(clip, box);
  for (int y = area.top; y < area.bottom; ++y) {
    const int source_y = static_cast<int>(static_cast<long long>(y - box.top) * picture.height / box_height);
    for (int x = area.left; x < area.right; ++x) {
      const int source_x = static_cast<int>(static_cast<long long>(x - box.left) * picture.width / box_width);
      At(out, x, y) = picture.At(source_x, source_y);
    }
  }
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned alpha) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF;
    const unsigned b = (over >> shift) & 0xFF;
    result |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  return result;
}

// The thin sunken frame of a picture box: dark above and left, light below
// and right, two pixels deep.
void SunkenFrame(Picture& out, PixelRect box, PixelRect clip) {
  const std::uint32_t outer_dark = Rgb(128, 128, 128), inner_dark = Rgb(64, 64, 64);
  const std::uint32_t outer_light = Rgb(255, 255, 255), inner_light = Rgb(212, 208, 200);
  auto line = [&](PixelRect r, std::uint32_t color) { Fill(out, Intersect(clip, r), color); };
  line({box.left, box.top, box.right, box.top + 1}, outer_dark);
  line({box.left, box.top, box.left + 1, box.bottom}, outer_dark);
  line({box.left, box.bottom - 1, box.right, box.bottom}, outer_light);
  line({box.right - 1, box.top, box.right, box.bottom}, outer_light);
  line({box.left + 1, box.top + 1, box.right - 1, box.top + 2}, inner_dark);
  line({box.left + 1, box.top + 1, box.left + 2, box.bottom - 1}, inner_dark);
  line({box.left + 1, box.bottom - 2, box.right - 1, box.bottom - 1}, inner_light);
  line({box.right - 2, box.top + 1, box.right - 1, box.bottom - 1}, inner_light);
}

}  // namespace

void FormPainter::Paint(const Form& form, Picture& out) {
  const FormLayout& layout = form.Layout();
  out.width = layout.client_width;
  out.height = layout.client_height;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, layout.back_color);
  const PixelRect client{0, 0, out.width, out.height};
  if (const Canvas* canvas = form.GetCanvas())
    Blit(out, canvas->pixels(), 0, 0, client);
  else if (layout.background)
    Blit(out, *layout.background, 0, 0, client);

  const auto& controls = form.Controls();
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const Control& control = **it;
    if (!control.Visible()) continue;
    if (const auto* box = dynamic_cast<const PictureBox*>(&control)) {
      PaintPictureBox(*box, out);
    } else if (const auto* label = dynamic_cast<const Label*>(&control)) {
      PaintLabel(*label, out);
    } else if (const auto* image = dynamic_cast<const Image*>(&control)) {
      const PixelRect rect = RectOf(*image);
      if (image->GetPicture()) Blit(out, *image->GetPicture(), rect.left, rect.top, Intersect(client, rect));
    }
  }
}

void FormPainter::PaintPictureBox(const PictureBox& box, Picture& out) {
  const PixelRect rect = RectOf(box);
  const PixelRect clip = Intersect({0, 0, out.width, out.height}, rect);
  const int frame = box.SunkenFrame() ? 2 : 0;
  const PixelRect inside{rect.left + frame, rect.top + frame, rect.right - frame, rect.bottom - frame};
  const PixelRect inside_clip = Intersect(clip, inside);
  Fill(out, clip, box.BackColor());
  if (box.hWnd()->CopyFrame(video_frame_))
    BlitScaled(out, video_frame_, inside, inside_clip);
  else if (box.GetPicture())
    Blit(out, *box.GetPicture(), inside.left, inside.top, inside_clip);
  if (frame) SunkenFrame(out, rect, clip);
}

void FormPainter::PaintLabel(const Label& label, Picture& out) {
  const PixelRect rect = RectOf(label);
  const LabelStyle& style = label.Style();
  const int box_width = rect.right - rect.left;
  const TextMask& text = text_.Render(label.Caption(), style.points, style.alignment, style.word_wrap, box_width);
  int left = rect.left;
  if (style.alignment == Alignment::Center) left += (box_width - text.width) / 2;
  if (style.alignment == Alignment::Right) left += box_width - text.width;
  const PixelRect area =
      Intersect(Intersect({0, 0, out.width, out.height}, rect), {left, rect.top, left + text.width, rect.top + text.height});
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const unsigned alpha = text.coverage[static_cast<std::size_t>(y - rect.top) * text.width + (x - left)];
      if (alpha) At(out, x, y) = Blend(At(out, x, y), style.color, alpha);
    }
}
