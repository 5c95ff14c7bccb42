// VideoSurface: the display area of a picture box that a video is drawn into.
//
// A video player decodes on its own thread and hands every frame, at its
// timestamp, to Present(); the window system draws the newest frame on the UI
// thread when it paints the box. Present() and Clear() may be called from any
// thread. While a surface holds a frame, its box shows the frame inside its
// frame instead of the box's own background; Clear() brings the background
// back. The box tells the surface the size it shows a video at
// (ShownSize), and players convert their pictures to that size, so that
// drawing a frame is one copy; a frame of any other size is scaled to the
// box as it is drawn.
//
// A picture box owns its surface through a shared pointer; a player keeps its
// own reference, so a box that is destroyed while a video still plays leaves
// the player writing into a detached surface, which nobody reads any more.
// Players stop when they see Detached().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/EventLoopWaker.h"
#include "platform/Picture.h"

// One picture of a video: rows `stride` pixels apart, each pixel 0x??RRGGBB.
// The top byte is whatever the converter left there; whoever draws the frame
// ignores it.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  std::vector<std::uint32_t> pixels;

  const std::uint32_t* Row(int y) const { return pixels.data() + y * stride; }
};

class VideoSurface {
 public:
  // `waker`, when set, is woken by every Present() and Clear(): the event loop
  // of the backend that shows the surface (see Backend::VideoWaker).
  explicit VideoSurface(std::shared_ptr<EventLoopWaker> waker = nullptr) : waker_(std::move(waker)) {}

  // The box: the size it shows a video at. Any thread: that size; 0 x 0
  // until a box told it, and players then keep a video's own size.
  void SetShownSize(int width, int height);
  std::pair<int, int> ShownSize() const;

  // Shows `frame` and hands back in its place the one it replaces (empty
  // when none), for the player to fill next: no picture is copied. Frames
  // without pixels are ignored.
  void Present(VideoFrame& frame);
  // Drops the frame: the box shows its own background again.
  void Clear();

  bool HasFrame() const;
  // UI thread: calls `draw` with the frame shown, under the surface's lock
  // (a player handing over its next frame waits meanwhile); false, without
  // calling it, when no frame is shown.
  bool DrawFrame(const std::function<void(const VideoFrame&)>& draw) const;
  // A copy of the frame shown, 0x00RRGGBB; false when none is.
  bool CopyFrame(Picture& out) const;
  // Grows by one with every Present() and Clear(); lets the UI redraw only on change.
  std::uint64_t Version() const { return version_.load(); }

  // Once Detach() has returned, Present() changes nothing any more.
  void Detach();
  bool Detached() const { return detached_.load(); }

 private:
  mutable std::mutex mutex_;
  VideoFrame frame_;
  bool has_frame_ = false;
  std::atomic<std::uint64_t> shown_size_{0};  // width in the high half, height in the low
  std::atomic<std::uint64_t> version_{0};
  std::atomic<bool> detached_{false};
  const std::shared_ptr<EventLoopWaker> waker_;
};
