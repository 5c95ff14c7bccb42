// Video surfaces wake the event loop of the backend that shows them, and only
// while that backend is there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Control.h"
#include "platform/EventLoopWaker.h"
#include "platform/Form.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"

namespace {

// The headless backend with a loop to wake, as the SDL backend has one.
class WakingBackend : public HeadlessBackend {
 public:
  std::shared_ptr<EventLoopWaker> VideoWaker() const override { return waker; }

  std::atomic<int> wakes{0};
  std::shared_ptr<EventLoopWaker> waker = std::make_shared<EventLoopWaker>([this] { ++wakes; });
};

class VideoForm : public Form {
 public:
  explicit VideoForm(WindowSystem& windows)
      : Form(windows, FormLayout{"Video", "Video", 320, 200, {}, {}, nullptr, 0}),
        Box(*this, "Box", {0, 0, 160, 100}, true) {}
  PictureBox Box;
};

VideoFrame Frame() { return VideoFrame{4, 2, 4, std::vector<std::uint32_t>(4 * 2, 0x00FF0000u)}; }

TEST(VideoWake, EveryFrameAndClearWakeTheLoopUntilTheBackendDisconnects) {
  WakingBackend backend;
  WindowSystem windows(backend);
  VideoForm form(windows);
  const std::shared_ptr<VideoSurface> surface = form.Box.hWnd();

  VideoFrame frame = Frame();
  surface->Present(frame);
  EXPECT_EQ(backend.wakes, 1);
  surface->Clear();
  EXPECT_EQ(backend.wakes, 2);

  backend.waker->Disconnect();
  frame = Frame();
  surface->Present(frame);
  EXPECT_EQ(backend.wakes, 2);
  EXPECT_TRUE(surface->HasFrame()) << "the frame is kept even when nobody is woken";
}

TEST(VideoWake, WithoutALoopToWakeFramesStillArrive) {
  HeadlessBackend backend;
  WindowSystem windows(backend);
  VideoForm form(windows);

  VideoFrame frame = Frame();
  form.Box.hWnd()->Present(frame);
  EXPECT_TRUE(form.Box.hWnd()->HasFrame());
}

}  // namespace
