// RecordingMedia: the media services of the headless simulator.
//
// It plays nothing; it writes every call down as one line of text, in the
// order the calls came, so a script or a test can check what the game asked
// for:
//   mciExecute("play beep.wav")                 -> "play beep.wav"
//   sndPlaySoundA(folder + "/music/gun.wav", 1) -> "sound /music/gun.wav"
//   the video control Form5.MM opening folder + "/Video/Waves/Wave1.wmv"
//                                               -> "video Form5.MM open /Video/Waves/Wave1.wmv"
//   its "play" and "close"                      -> "video Form5.MM play", "video Form5.MM close"
// Paths that begin with the program folder are written from the "/" after it;
// other paths are written whole. A wave played with flags other than 1 gets
// " flags N" appended. Calls may come from any thread. At most kMaxKeptCalls
// calls are kept between two takes; later ones are only counted, so a long run
// that nobody reads (a video looping for hours) cannot fill the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "media/Media.h"

namespace media {

class RecordingMedia : public MediaSystem {
 public:
  explicit RecordingMedia(std::string program_folder);

  void mciExecute(std::string_view command) override;
  void sndPlaySoundA(const std::string& path, unsigned flags) override;
  std::unique_ptr<VideoPlayer> NewVideoPlayer(std::string control) override;

  static constexpr std::size_t kMaxKeptCalls = 10000;

  // Hands over the calls recorded since the last TakeCalls() and forgets them;
  // `dropped`, when given, receives how many more came and were not kept.
  std::vector<std::string> TakeCalls(std::uint64_t* dropped = nullptr);

  // The shared record; video players keep it alive after the media system goes.
  struct Log {
    std::string program_folder;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::uint64_t dropped = 0;
    void Add(std::string call);
    std::string Relative(const std::string& path) const;
  };

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace media
