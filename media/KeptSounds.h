// KeptSounds: short sound files kept decoded, for the sounds the game plays
// again and again (the shot every half second of firing, the reload).
//
// Opening a file costs far more than playing it: FFmpeg guesses the file's
// kind by trying every demuxer it knows on its first bytes, about 3 ms of a
// core for the shot. A sound whose file decodes whole into one voice is kept
// here after its first play and plays from here afterwards. A kept sound is
// known by its path and by what the file system says of the file (device,
// inode, size, modification and change times), so a file replaced or
// rewritten is read again. At most kMaxSamples are kept in all; the sound
// kept longest ago makes room first. Any thread may use it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace media {

class KeptSounds {
 public:
  // Four sounds of the longest kind kept (a voice's worth each): 2 MB.
  static constexpr std::size_t kMaxSamples = 4 * 44100 * 3 / 2 * 2;

  // What the file system says of a regular file; none for anything else.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  static std::optional<Stamp> StampOf(const std::string& path);

  using Samples = std::shared_ptr<const std::vector<float>>;

  // The sound kept for `path` as it was when `stamp` was taken; null when
  // none is.
  Samples Find(const std::string& path, const Stamp& stamp) const;
  // Keeps the whole decoded sound of `path`, taken while the file had `stamp`.
  // A sound longer than kMaxSamples is not kept.
  void Keep(const std::string& path, const Stamp& stamp, std::vector<float> samples);

 private:
  struct Kept {
    std::string path;
    Stamp stamp;
    Samples samples;
  };

  mutable std::mutex mutex_;
  std::vector<Kept> kept_;  // the oldest first
  std::size_t total_ = 0;   // samples kept in all
};

}  // namespace media
