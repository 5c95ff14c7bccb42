#include "platform/FormPainter.h"

#include <algorithm>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/WindowSystem.h"

namespace {

// The pause veil: the picture darkened to this much of its brightness, the
// word in light grey.
constexpr unsigned kVeilKeeps = 96;  // of 255
constexpr std::uint32_t kVeilTextColor = Rgb(240, 240, 240);
constexpr double kVeilTextPoints = 36;
const char* const kVeilText = "Пауза";
// A notice in place of the pause's word (a watched replay that drifted):
// smaller, wrapped to the client area less a margin on each side.
constexpr double kNoticeTextPoints = 14;
constexpr int kNoticeMargin = 20;
// A watched replay's status bar: small light text on a dark strip with this
// margin around it.
constexpr double kStatusTextPoints = 11;
constexpr int kStatusMargin = 3;
constexpr unsigned kStatusStripKeeps = 64;  // of 255 of the picture under it

// The replay's pointer, outwards from its centre: a black dot ringed in
// yellow, a clear gap, then a yellow ring between two black ones. Each ring
// reaches to a squared distance in pixels; nullopt is clear.
struct PointerRing {
  int squared_reach;
  std::optional<std::uint32_t> color;
};
constexpr std::uint32_t kPointerColor = Rgb(255, 221, 0);
constexpr std::uint32_t kPointerOutline = Rgb(0, 0, 0);
constexpr PointerRing kPointerRings[] = {{2, kPointerOutline}, {6, kPointerColor}, {20, std::nullopt},
                                         {28, kPointerOutline}, {50, kPointerColor}, {68, kPointerOutline}};
constexpr int kPointerReach = 8;  // the outermost ring's reach, rounded down

void Fill(const PixelTarget& out, PixelRect area, std::uint32_t color) {
  if (area.Empty()) return;  // a rectangle cut down to nothing may be turned inside out
  for (int y = area.top; y < area.bottom; ++y) std::fill(out.Row(y) + area.left, out.Row(y) + area.right, color);
}

// Copies `picture` with its top-left corner at (left, top), inside `clip`.
void Blit(const PixelTarget& out, const Picture& picture, int left, int top, PixelRect clip) {
  const PixelRect area = Intersect(clip, {left, top, left + picture.width, top + picture.height});
  if (area.Empty()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint32_t* source = &picture.pixels[static_cast<std::size_t>(y - top) * picture.width + (area.left - left)];
    std::copy(source, source + (area.right - area.left), out.Row(y) + area.left);
  }
}

// A video frame on the whole of `box`, inside `clip`: copied row by row when
// it has the box's size, else scaled to it (nearest neighbour). The frame's
// top byte is dropped on the way.
void DrawVideo(const PixelTarget& out, const VideoFrame& frame, PixelRect box, PixelRect clip,
               std::vector<FormPainter::ColumnRun>& runs) {
  const int box_width = box.right - box.left;
  const int box_height = box.bottom - box.top;
  const PixelRect area = Intersect(clip, box);
  if (box_width <= 0 || box_height <= 0 || area.Empty()) return;
  const auto opaque = [](std::uint32_t pixel) { return pixel & 0x00FFFFFFu; };
  // Each box column shows the frame column under it; columns that follow on
  // in the frame are copied together (a box a pixel wider than its video,
  // as the menu's is, takes two copies a row).
  runs.clear();
  for (int x = area.left; x < area.right; ++x) {
    const auto source_x = static_cast<int>(static_cast<long long>(x - box.left) * frame.width / box_width);
    if (!runs.empty() && runs.back().source + runs.back().length == source_x)
      ++runs.back().length;
    else
      runs.push_back({x, source_x, 1});
  }
  int previous_source_y = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    const auto source_y = static_cast<int>(static_cast<long long>(y - box.top) * frame.height / box_height);
    std::uint32_t* row = out.Row(y);
    if (source_y == previous_source_y) {
      // The same frame row as the box row above.
      std::copy(out.Row(y - 1) + area.left, out.Row(y - 1) + area.right, row + area.left);
      continue;
    }
    previous_source_y = source_y;
    const std::uint32_t* source = frame.Row(source_y);
    for (const FormPainter::ColumnRun& run : runs)
      std::transform(source + run.source, source + run.source + run.length, row + run.left, opaque);
  }
}

// Fills the part of `area` outside `hole` (up to four bands around it).
void FillAround(const PixelTarget& out, PixelRect area, PixelRect hole, std::uint32_t color) {
  hole = Intersect(hole, area);
  if (hole.Empty()) {
    Fill(out, area, color);
    return;
  }
  Fill(out, {area.left, area.top, area.right, hole.top}, color);
  Fill(out, {area.left, hole.bottom, area.right, area.bottom}, color);
  Fill(out, {area.left, hole.top, hole.left, hole.bottom}, color);
  Fill(out, {hole.right, hole.top, area.right, hole.bottom}, color);
}

// Widens `count` client pixels into `to`, each one kScale times over. With
// SSE2, four pixels at a time by shuffles: the compiler writes the pixels of
// a block one by one, and at scale 3 that took a quarter of the menu's time.
template <int kScale>
void WidenRow(const std::uint32_t* from, int count, std::uint32_t* to) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= count; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    auto* out = reinterpret_cast<__m128i*>(to + x * kScale);
    if constexpr (kScale == 2) {
      _mm_storeu_si128(out, _mm_unpacklo_epi32(four, four));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(four, four));
    } else if constexpr (kScale == 3) {
      _mm_storeu_si128(out, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
      _mm_storeu_si128(out + 1, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
      _mm_storeu_si128(out + 2, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
    } else {
      static_assert(kScale == 4);
      _mm_storeu_si128(out, _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 0, 0, 0)));
      _mm_storeu_si128(out + 1, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 1, 1, 1)));
      _mm_storeu_si128(out + 2, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 2, 2)));
      _mm_storeu_si128(out + 3, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 3)));
    }
  }
#endif
  for (; x < count; ++x)
    for (int copy = 0; copy < kScale; ++copy) to[x * kScale + copy] = from[x];
}

// Widens rows [area.top, area.bottom) of `source` (client pixels) into
// blocks of kScale x kScale device pixels of `out`: each row once into its
// first device row, which the other kScale - 1 rows of its block copy.
template <int kScale>
void WidenRows(const Picture& source, const PixelTarget& out, PixelRect area) {
  const int device_width = (area.right - area.left) * kScale;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint32_t* from = &source.pixels[static_cast<std::size_t>(y) * source.width + area.left];
    std::uint32_t* first = out.Row(y * kScale) + area.left * kScale;
    WidenRow<kScale>(from, area.right - area.left, first);
    for (int copy = 1; copy < kScale; ++copy) std::copy_n(first, device_width, out.Row(y * kScale + copy) + area.left * kScale);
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

// The part of its area a control paints over whatever lies under it: all of
// a picture box (its background colour fills what nothing else covers), the
// part of an image that its picture covers, nothing of a label.
PixelRect OpaqueArea(const Control& control) {
  const PixelRect rect = control.DrawnArea();
  if (dynamic_cast<const PictureBox*>(&control)) return rect;
  if (const auto* image = dynamic_cast<const Image*>(&control); image && image->GetPicture())
    return Intersect(rect, {rect.left, rect.top, rect.left + image->GetPicture()->width,
                            rect.top + image->GetPicture()->height});
  return {};
}

// The thin sunken frame of a picture box: dark above and left, light below
// and right, two pixels deep.
void SunkenFrame(const PixelTarget& out, PixelRect box, PixelRect clip) {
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
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  Paint(form, {out.pixels.data(), out.width, out.height, out.width}, out.Bounds());
}

void FormPainter::Paint(const Form& form, const PixelTarget& out, PixelRect area) {
  const FormLayout& layout = form.Layout();
  area = Intersect(area, Intersect(out.Bounds(), {0, 0, layout.client_width, layout.client_height}));
  if (area.Empty()) return;
  // Nothing under a control that hides all of the area is painted.
  const auto& controls = form.Controls();
  const auto hiding = std::find_if(controls.begin(), controls.end(), [area](const Control* control) {
    return control->Visible() && Intersect(area, OpaqueArea(*control)) == area;
  });
  if (hiding == controls.end()) {
    const Canvas* canvas = form.GetCanvas();
    const Picture* base = canvas ? &canvas->pixels() : layout.background;
    if (!base || Intersect(area, base->Bounds()) != area) Fill(out, area, layout.back_color);
    if (base) Blit(out, *base, 0, 0, area);
  }
  for (auto it = std::make_reverse_iterator(hiding == controls.end() ? controls.end() : hiding + 1);
       it != controls.rend(); ++it) {
    const Control& control = **it;
    if (!control.Visible() || Intersect(area, control.DrawnArea()).Empty()) continue;
    if (const auto* box = dynamic_cast<const PictureBox*>(&control)) {
      PaintPictureBox(*box, out, area);
    } else if (const auto* label = dynamic_cast<const Label*>(&control)) {
      PaintLabel(*label, out, area);
    } else if (const auto* image = dynamic_cast<const Image*>(&control)) {
      const PixelRect rect = image->DrawnArea();
      if (image->GetPicture()) Blit(out, *image->GetPicture(), rect.left, rect.top, Intersect(area, rect));
    }
  }
  if (form.Windows().Paused()) PaintPauseVeil(layout, form.Windows().Notice(), out, area);
  if (!status_.empty()) PaintStatus(layout, out, area);
  if (&form == pointer_form_) PaintPointer(out, area);
}

void FormPainter::ShowPointer(const Form& form, int x, int y) {
  pointer_form_ = &form;
  pointer_x_ = x;
  pointer_y_ = y;
}

PixelRect FormPainter::PointerArea(const Form& form) const {
  if (&form != pointer_form_) return {};
  return {pointer_x_ - kPointerReach, pointer_y_ - kPointerReach, pointer_x_ + kPointerReach + 1,
          pointer_y_ + kPointerReach + 1};
}

void FormPainter::PaintPointer(const PixelTarget& out, PixelRect area) const {
  const PixelRect inked = Intersect(area, PointerArea(*pointer_form_));
  for (int y = inked.top; y < inked.bottom; ++y)
    for (int x = inked.left; x < inked.right; ++x) {
      const int squared = (x - pointer_x_) * (x - pointer_x_) + (y - pointer_y_) * (y - pointer_y_);
      const auto ring = std::find_if(std::begin(kPointerRings), std::end(kPointerRings),
                                     [squared](const PointerRing& r) { return squared <= r.squared_reach; });
      if (ring != std::end(kPointerRings) && ring->color) out.Row(y)[x] = *ring->color;
    }
}

void FormPainter::PaintPauseVeil(const FormLayout& layout, const std::string& notice, const PixelTarget& out,
                                 PixelRect area) {
  for (int y = area.top; y < area.bottom; ++y)
    for (std::uint32_t* pixel = out.Row(y) + area.left; pixel != out.Row(y) + area.right; ++pixel)
      *pixel = Blend(0, *pixel, kVeilKeeps);
  const TextMask& text =
      notice.empty()
          ? text_.Render(kVeilText, kVeilTextPoints, Alignment::Left, false, layout.client_width)
          : text_.Render(notice, kNoticeTextPoints, Alignment::Center, true, layout.client_width - 2 * kNoticeMargin);
  const int left = (layout.client_width - text.width) / 2;
  const int top = (layout.client_height - text.height) / 2;
  const PixelRect inked = Intersect(area, {left, top, left + text.width, top + text.height});
  for (int y = inked.top; y < inked.bottom; ++y) {
    std::uint32_t* row = out.Row(y);
    for (int x = inked.left; x < inked.right; ++x) {
      const unsigned alpha = text.coverage[static_cast<std::size_t>(y - top) * text.width + (x - left)];
      if (alpha) row[x] = Blend(row[x], kVeilTextColor, alpha);
    }
  }
}

void FormPainter::PaintStatus(const FormLayout& layout, const PixelTarget& out, PixelRect area) {
  const TextMask& text = text_.Render(status_, kStatusTextPoints, Alignment::Left, false, layout.client_width);
  const int left = kStatusMargin, top = layout.client_height - kStatusMargin - text.height;
  const PixelRect strip = Intersect(area, {0, top - kStatusMargin, left + text.width + kStatusMargin,
                                           layout.client_height});
  if (strip.Empty()) return;  // cut down to nothing, it may be turned inside out
  for (int y = strip.top; y < strip.bottom; ++y)
    for (std::uint32_t* pixel = out.Row(y) + strip.left; pixel != out.Row(y) + strip.right; ++pixel)
      *pixel = Blend(0, *pixel, kStatusStripKeeps);
  const PixelRect inked = Intersect(strip, {left, top, left + text.width, top + text.height});
  for (int y = inked.top; y < inked.bottom; ++y) {
    std::uint32_t* row = out.Row(y);
    for (int x = inked.left; x < inked.right; ++x) {
      const unsigned alpha = text.coverage[static_cast<std::size_t>(y - top) * text.width + (x - left)];
      if (alpha) row[x] = Blend(row[x], kVeilTextColor, alpha);
    }
  }
}

void FormPainter::Paint(const Form& form, const PixelTarget& out, PixelRect area, int scale) {
  if (scale <= 1) {
    Paint(form, out, area);
    return;
  }
  const FormLayout& layout = form.Layout();
  area = Intersect(area, {0, 0, std::min(layout.client_width, out.width / scale),
                          std::min(layout.client_height, out.height / scale)});
  if (area.Empty()) return;
  unscaled_.width = layout.client_width;
  unscaled_.height = layout.client_height;
  unscaled_.pixels.resize(static_cast<std::size_t>(unscaled_.width) * unscaled_.height);
  Paint(form, {unscaled_.pixels.data(), unscaled_.width, unscaled_.height, unscaled_.width}, area);
  switch (scale) {
    case 2: WidenRows<2>(unscaled_, out, area); break;
    case 3: WidenRows<3>(unscaled_, out, area); break;
    default: WidenRows<4>(unscaled_, out, area); break;
  }
}

void FormPainter::PaintPictureBox(const PictureBox& box, const PixelTarget& out, PixelRect area) {
  const PixelRect rect = box.DrawnArea();
  const PixelRect clip = Intersect(area, rect);
  const PixelRect inside = box.InsideArea();
  const PixelRect inside_clip = Intersect(clip, inside);
  // The background colour shows only where neither a video nor the picture lies.
  PixelRect content;
  const bool video = box.hWnd()->DrawFrame([&](const VideoFrame& frame) {
    DrawVideo(out, frame, inside, inside_clip, column_runs_);
  });
  if (video) {
    content = inside;
  } else if (const Picture* picture = box.GetPicture()) {
    content = Intersect(inside, {inside.left, inside.top, inside.left + picture->width, inside.top + picture->height});
    Blit(out, *picture, inside.left, inside.top, inside_clip);
  }
  FillAround(out, inside_clip, content, box.BackColor());
  if (box.SunkenFrame()) SunkenFrame(out, rect, clip);
}

void FormPainter::PaintLabel(const Label& label, const PixelTarget& out, PixelRect area) {
  const PixelRect rect = label.DrawnArea();
  const LabelStyle& style = label.Style();
  const int box_width = rect.right - rect.left;
  const TextMask& text = text_.Render(label.Caption(), style.points, style.alignment, style.word_wrap, box_width);
  int left = rect.left;
  if (style.alignment == Alignment::Center) left += (box_width - text.width) / 2;
  if (style.alignment == Alignment::Right) left += box_width - text.width;
  const PixelRect inked = Intersect(Intersect(area, rect), {left, rect.top, left + text.width, rect.top + text.height});
  for (int y = inked.top; y < inked.bottom; ++y) {
    std::uint32_t* row = out.Row(y);
    for (int x = inked.left; x < inked.right; ++x) {
      const unsigned alpha = text.coverage[static_cast<std::size_t>(y - rect.top) * text.width + (x - left)];
      if (alpha) row[x] = Blend(row[x], style.color, alpha);
    }
  }
}
