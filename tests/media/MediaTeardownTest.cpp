// The end of the program while media workers cannot end (a file holds them
// up): the media system waits for them only a bounded moment, and what it
// leaves behind neither plays on nor touches anything its owner destroys
// next, the game's clock above all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "MediaTestSupport.h"
#include "media/MMControl.h"
#include "media/MediaWorkers.h"
#include "media/PlaybackMedia.h"
#include "platform/GameClock.h"
#include "platform/VideoSurface.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using media_test::MediaDir;
using media_test::WaitFor;

// Holds the workers that reach it until it is opened.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(MediaTeardown, WorkersHeldAtTheEndKeepNeitherTheDeviceNorTheOwnersClock) {
  media_test::AudioDriver driver("dummy");
  auto gate = std::make_shared<Gate>();
  auto workers = std::make_shared<media::MediaWorkers>([gate] { gate->Wait(); });
  auto clock = std::make_unique<GameClock>(GameClock::Source::kMonotonic);
  auto media = std::make_unique<media::PlaybackMedia>(*clock, std::string(), workers);
  ASSERT_TRUE(media->HasSoundDevice());
  auto box = std::make_shared<VideoSurface>();
  auto mm = std::make_unique<MMControl>(*media, "Form2.MM");
  mm->FileName = (MediaDir() / "Video" / "logo.wmv").string();
  mm->Command("open");
  mm->hWndDisplay = box;
  mm->Command("play");
  media->mciExecute("play " + (MediaDir() / "music.mp3").string());
  ASSERT_EQ(media->OpenSounds(), 1u);
  ASSERT_TRUE(WaitFor([&] { return box->HasFrame(); }, 10s));

  // The end of the program: the controls go, then the media system, then the
  // backend with its clock.
  const auto end = Clock::now();
  mm.reset();
  media.reset();
  EXPECT_LT(Clock::now() - end, 5s) << "the end of the program waited for the held workers";
  EXPECT_EQ(workers->Live(), 2u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the sound device plays on after the media system is gone";
  clock.reset();

  // The held workers go on and end; nothing they touch on the way is gone.
  gate->Open();
  EXPECT_TRUE(workers->WaitIdle(10s));
}

}  // namespace
