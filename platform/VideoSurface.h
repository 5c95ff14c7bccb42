// VideoSurface: the display area of a picture box that a video is drawn into.
//
// A video player decodes on its own thread and hands every frame, at its
// timestamp, to Present(); the window system reads the newest frame on the UI
// thread when it draws the box. Present() and Clear() may be called from any
// thread. While a surface holds a frame, its box shows the frame scaled to the
// box instead of the box's own background; Clear() brings the background back.
//
// A picture box owns its surface through a shared pointer; a player keeps its
// own reference, so a box that is destroyed while a video still plays leaves
// the player writing into a detached surface, which nobody reads any more.
// Players stop when they see Detached().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/EventLoopWaker.h"
#include "platform/Picture.h"

class VideoSurface {
 public:
  // `waker`, when set, is woken by every Present() and Clear(): the event loop
  // of the backend that shows the surface (see Backend::VideoWaker).
  explicit VideoSurface(std::shared_ptr<EventLoopWaker> waker = nullptr) : waker_(std::move(waker)) {}

  // Copies a frame of width x height pixels (0x00RRGGBB), rows `stride` pixels apart.
  void Present(int width, int height, const std::uint32_t* pixels, int stride);
  // Drops the frame: the box shows its own background again.
  void Clear();

  // UI thread: whether a frame is shown, and a copy of it.
  bool HasFrame() const;
  bool CopyFrame(Picture& out) const;
  // Grows by one with every Present() and Clear(); lets the UI redraw only on change.
  std::uint64_t Version() const { return version_.load(); }

  // Once Detach() has returned, Present() changes nothing any more.
  void Detach();
  bool Detached() const { return detached_.load(); }

 private:
  mutable std::mutex mutex_;
  Picture frame_;
  bool has_frame_ = false;
  std::atomic<std::uint64_t> version_{0};
  std::atomic<bool> detached_{false};
  const std::shared_ptr<EventLoopWaker> waker_;
};
