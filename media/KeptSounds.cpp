// KeptSounds: a small store of decoded short sounds, oldest out first.
#include "media/KeptSounds.h"

#include <sys/stat.h>

#include <utility>

namespace media {

namespace {

// Seconds and nanoseconds are both compared, so two writes within the same second still give
// different stamps.
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool KeptSounds::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

std::optional<KeptSounds::Stamp> KeptSounds::StampOf(const std::string& path) {
  struct stat status {};
  // A missing path or anything but a regular file gets no stamp.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// Hands back the shared samples, so a caller keeps playing them even if Keep() evicts them
// meanwhile.
KeptSounds::Samples KeptSounds::Find(const std::string& path, const Stamp& stamp) const {
  std::lock_guard lock(mutex_);
  for (const Kept& kept : kept_)
    if (kept.path == path && kept.stamp == stamp) return kept.samples;
  return nullptr;
}

void KeptSounds::Keep(const std::string& path, const Stamp& stamp, std::vector<float> samples) {
  // Checked before locking: a sound over the whole budget could never fit, even with everything
  // evicted.
  if (samples.size() > kMaxSamples) return;
  auto shared = std::make_shared<const std::vector<float>>(std::move(samples));
  std::lock_guard lock(mutex_);
  // A file kept before under this path is gone or changed.
  std::erase_if(kept_, [&](const Kept& kept) {
    if (kept.path != path) return false;
    total_ -= kept.samples->size();
    return true;
  });
  // Evicts oldest first until the new sound fits: with 500000 kept and 100000 arriving, entries go
  // until at most 429200 remain.
  while (!kept_.empty() && total_ + shared->size() > kMaxSamples) {
    total_ -= kept_.front().samples->size();
    kept_.erase(kept_.begin());
  }
  total_ += shared->size();
  kept_.push_back({path, stamp, std::move(shared)});
}

}  // namespace media
