#include "platform/VideoSurface.h"

#include <algorithm>
#include <utility>

void VideoSurface::Present(int width, int height, const std::uint32_t* pixels, int stride) {
  if (width <= 0 || height <= 0 || pixels == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    if (detached_.load()) return;
    frame_.width = width;
    frame_.height = height;
    frame_.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      std::copy(row, row + width, frame_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    has_frame_ = true;
    ++version_;
  }
  if (waker_) waker_->Wake();
}

void VideoSurface::Detach() {
  std::lock_guard lock(mutex_);
  detached_.store(true);
}

void VideoSurface::Clear() {
  {
    std::lock_guard lock(mutex_);
    has_frame_ = false;
    frame_ = Picture{};
  }
  ++version_;
  if (waker_) waker_->Wake();
}

bool VideoSurface::HasFrame() const {
  std::lock_guard lock(mutex_);
  return has_frame_;
}

bool VideoSurface::CopyFrame(Picture& out) const {
  std::lock_guard lock(mutex_);
  if (!has_frame_) return false;
  out = frame_;
  return true;
}
