// Tests of the video control: what each command asks of its video player.
#include "media/MMControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/VideoSurface.h"

namespace {

// Notes every call a control makes, and the surfaces it hands over.
struct PlayerLog {
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<VideoSurface>> surfaces;
  std::vector<std::string> controls;
};

// Each override only appends to the shared log, and the destructor logs "destroyed", so a test can
// see when the control lets its player go.
class LoggingPlayer : public media::VideoPlayer {
 public:
  explicit LoggingPlayer(PlayerLog& log) : log_(log) {}
  ~LoggingPlayer() override { log_.calls.push_back("destroyed"); }
  void Open(const std::string& path) override { log_.calls.push_back("open " + path); }
  void Play(std::shared_ptr<VideoSurface> surface) override {
    log_.calls.push_back("play");
    log_.surfaces.push_back(std::move(surface));
  }
  void Close() override { log_.calls.push_back("close"); }

 private:
  PlayerLog& log_;
};

class LoggingMedia : public media::MediaSystem {
 public:
  explicit LoggingMedia(PlayerLog& log) : log_(log) {}
  void mciExecute(std::string_view) override {}
  void sndPlaySoundA(const std::string&, unsigned) override {}
  // Records the control name each player is made for; the number of entries shows how many players
  // a control asked for.
  std::unique_ptr<media::VideoPlayer> NewVideoPlayer(std::string control) override {
    log_.controls.push_back(control);
    return std::make_unique<LoggingPlayer>(log_);
  }

 private:
  PlayerLog& log_;
};

TEST(MMControl, FourStepStartPlaysTheFileInTheBox) {
  PlayerLog log;
  LoggingMedia media(log);
  auto box = std::make_shared<VideoSurface>();
  {
    MMControl mm(media, "Form2.MM");
    mm.FileName = "/game/Video/logo.wmv";
    mm.Command("open");
    // The box is set after open and before play, so play must hand over the surface as it stands
    // at play time, not at open time.
    mm.hWndDisplay = box;
    mm.Command("play");
    // The menu restarts its backdrop: close, then the same four steps again.
    mm.Command("close");
    mm.Command("open");
    mm.Command("play");
  }
  // A single entry means the close and the second open reuse the one player rather than asking the
  // media system for a new one.
  EXPECT_EQ(log.controls, std::vector<std::string>{"Form2.MM"});
  EXPECT_EQ(log.calls, (std::vector<std::string>{"open /game/Video/logo.wmv", "play", "close",
                                                 "open /game/Video/logo.wmv", "play", "destroyed"}));
  ASSERT_EQ(log.surfaces.size(), 2u);
  EXPECT_EQ(log.surfaces[0], box);
  EXPECT_EQ(log.surfaces[1], box);
}

TEST(MMControl, OtherCommandsDoNothing) {
  PlayerLog log;
  LoggingMedia media(log);
  MMControl mm(media, "Form1.MM");
  mm.FileName = "/game/Video/first.wmv";
  // Commands are matched exactly: a different case, a leading or trailing space, an empty string
  // or an unknown verb must reach no player call at all.
  for (const char* command : {"", "OPEN", "stop", "play ", " open", "pause", "seek"}) mm.Command(command);
  EXPECT_TRUE(log.calls.empty());
}

TEST(MMControl, FileNameIsReadWhenOpened) {
  PlayerLog log;
  LoggingMedia media(log);
  MMControl mm(media, "Form10.MM");
  mm.FileName = "/game/Video/dead.wmv";
  mm.Command("open");
  // The name changes after open; play must still use the path read at open, so the log shows no
  // second open.
  mm.FileName = "/game/Video/end.wmv";
  mm.Command("play");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"open /game/Video/dead.wmv", "play"}));
}

}  // namespace
