/*
 * Passes frames from a player's thread to the UI thread under one mutex, swapping buffers so that
 * no picture is copied on the way in. version_ counts every Present and Clear so painting code can
 * notice change, and the waker is called once the lock is no longer held.
 */
#include "platform/VideoSurface.h"

#include <algorithm>

void VideoSurface::SetShownSize(int width, int height) {
  const auto w = static_cast<std::uint32_t>(std::max(width, 0));
  const auto h = static_cast<std::uint32_t>(std::max(height, 0));
  // Both halves go into one atomic, so a reader on any thread sees width and height from the same
  // call; negative sizes become 0. For example, 640 x 480 is stored as 640 << 32 | 480.
  shown_size_.store(std::uint64_t{w} << 32 | h);
}

std::pair<int, int> VideoSurface::ShownSize() const {
  const std::uint64_t size = shown_size_.load();
  return {static_cast<int>(size >> 32), static_cast<int>(size & 0xFFFFFFFFu)};
}

void VideoSurface::Present(VideoFrame& frame) {
  // A frame that fails these checks is left with the caller untouched and nothing is shown or
  // counted.
  if (frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width ||
      frame.pixels.size() < static_cast<std::size_t>(frame.stride) * frame.height)
    return;
  {
    std::lock_guard lock(mutex_);
    // Checked under the same mutex that Detach takes, so once Detach returns no Present can still
    // be swapping; the caller keeps its frame.
    if (detached_.load()) return;
    std::swap(frame_, frame);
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
    frame_ = VideoFrame{};
  }
  // Clear does not look at detached_, so it still counts and wakes after Detach.
  ++version_;
  if (waker_) waker_->Wake();
}

bool VideoSurface::HasFrame() const {
  std::lock_guard lock(mutex_);
  return has_frame_;
}

bool VideoSurface::DrawFrame(const std::function<void(const VideoFrame&)>& draw) const {
  std::lock_guard lock(mutex_);
  if (!has_frame_) return false;
  draw(frame_);
  return true;
}

bool VideoSurface::CopyFrame(Picture& out) const {
  std::lock_guard lock(mutex_);
  if (!has_frame_) return false;
  out.width = frame_.width;
  out.height = frame_.height;
  // Each pixel's top byte is masked off, giving 0x00RRGGBB.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < frame_.height; ++y)
    std::transform(frame_.Row(y), frame_.Row(y) + frame_.width, out.pixels.begin() + std::ptrdiff_t{y} * out.width,
                   [](std::uint32_t pixel) { return pixel & 0x00FFFFFFu; });
  return true;
}
