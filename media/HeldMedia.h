// HeldMedia: the game's media while a watched replay is run ahead to the
// instant the viewer jumped to.
//
// Until Release() nothing plays: every call is noted with the game instant
// it came at (a sound played and not closed since, the shot, each video
// control's opened file and the instant and box of its Play()). Release(),
// at the instant jumped to, starts on the PlaybackMedia what is still open
// then as if it had played all along: each sound from its offset, each video
// at the picture due then with its sound track at its offset. After it,
// every call goes straight to the PlaybackMedia.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "media/Media.h"
#include "media/PlaybackMedia.h"
#include "platform/GameClock.h"

namespace media {

class HeldMedia : public MediaSystem {
 public:
  // `media` and this must outlive the video players this gives out.
  HeldMedia(PlaybackMedia& media, const GameClock& clock) : media_(media), clock_(clock) {}

  void mciExecute(std::string_view command) override;
  void sndPlaySoundA(const std::string& path, unsigned flags) override;
  std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) override;

  // Starts what is open now at its offset; from now on every call plays.
  void Release();

 private:
  class Player;

  // A call that started something, and the game instant it came at.
  struct Started {
    std::string what;
    std::int64_t micros;
  };

  PlaybackMedia& media_;
  const GameClock clock_;
  bool held_ = true;
  std::map<std::string, Started> sounds_;  // by name: their "play" commands
  std::optional<Started> shot_;            // its path
  std::set<Player*> players_;
};

}  // namespace media
