// AudioFile: reads a sound file's packets on demand and decodes them.
#include "media/AudioFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media {

std::unique_ptr<AudioFile> AudioFile::Open(const std::string& path, const std::atomic<bool>& stop) {
  FormatPtr input = OpenInput(path, stop);
  if (!input) return nullptr;
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  CodecPtr decoder = OpenDecoder(input.get(), stream);
  if (!decoder) return nullptr;
  return std::unique_ptr<AudioFile>(new AudioFile(std::move(input), stream, std::move(decoder)));
}

AudioFile::AudioFile(FormatPtr input, int stream, CodecPtr decoder)
    : input_(std::move(input)),
      stream_(stream),
      decoder_(std::move(decoder)),
      packet_(av_packet_alloc()),
      last_sound_at_(BytesRead(input_.get())) {}

bool AudioFile::DecodeMore(std::vector<float>& out) {
  if (ended_ || !packet_) return false;
  const std::size_t before = out.size();
  // A few packets at most per call, so that a file of other streams only
  // cannot keep the sound board busy.
  LimitReading(input_.get(), last_sound_at_ + kSilentBytes);
  for (int tries = 0; tries < 16; ++tries) {
    if (av_read_frame(input_.get(), packet_.get()) < 0) {
      decoder_.Decode(nullptr, out);
      ended_ = true;
      return out.size() > before;
    }
    const bool ours = packet_->stream_index == stream_;
    if (ours) decoder_.Decode(packet_.get(), out);
    av_packet_unref(packet_.get());
    if (ours) break;
  }
  if (out.size() > before) last_sound_at_ = BytesRead(input_.get());
  return true;
}

}  // namespace media
