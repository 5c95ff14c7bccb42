// ExportMedia: sounds and videos decoded in step with the game's time.
#include "media/ExportMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>

#include "media/AudioFile.h"
#include "media/MediaInput.h"
#include "media/PictureConverter.h"
#include "media/PlaybackMedia.h"
#include "media/SoundBoard.h"
#include "platform/VideoSurface.h"

namespace media {

namespace {

// The shot's name among the sounds; no command string can name it.
const std::string kShotKey = " shot";
// A voice holds a second of sound; it is filled just ahead of each mix.
constexpr std::size_t kVoiceFrames = kMixRate;
// The mix goes to the sink in pieces of at most this many frames, the sound
// device's period in play.
constexpr std::size_t kChunkFrames = 1024;
// As in play: a picture follows the one before it by at most this much,
// and by this much when it has no timestamp.
constexpr double kMaxFrameGap = 1.0;
constexpr double kDefaultFrameGap = 1.0 / 25;
// Bytes a video may be read without yielding a picture.
constexpr std::int64_t kBarrenBytes = 8 << 20;

}  // namespace

struct ExportMedia::Sound {
  std::atomic<bool> stop{false};
  std::unique_ptr<AudioFile> file;
  std::shared_ptr<Voice> voice;
  std::vector<float> pending;  // decoded samples that did not fit yet
  std::size_t at = 0;

  // Fills the voice to at least `samples` samples, or to its end.
  void Feed(std::size_t samples) {
    while (!voice->Over() && voice->Buffered() < samples) {
      if (at < pending.size()) {
        at += voice->Write(pending.data() + at, pending.size() - at);
        continue;
      }
      pending.clear();
      at = 0;
      if (!file || !file->DecodeMore(pending)) {
        file.reset();
        if (pending.empty()) {
          voice->Finish();
          return;
        }
      }
    }
  }
};

struct ExportMedia::Showing {
  std::atomic<bool> stop{false};
  std::shared_ptr<VideoSurface> surface;
  std::shared_ptr<Sound> sound;
  FormatPtr input;
  int stream = -1;
  CodecPtr decoder;
  FramePtr frame{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  PictureConverter converter;
  VideoFrame picture;
  std::int64_t start_micros = 0;
  std::int64_t last_picture_at = 0;  // bytes read when a picture last came out
  double previous_time = -kDefaultFrameGap;
  std::optional<double> next_time;  // of the decoded picture in `frame`, not shown yet
  bool ended = false;

  bool Stopped() const { return stop.load() || surface->Detached(); }

  // Shows every picture due by `micros`.
  void ShowUpTo(std::int64_t micros) {
    while (!Stopped()) {
      if (!next_time && !DecodeNext()) return;
      if (start_micros + std::llround(*next_time * 1e6) > micros) return;
      next_time.reset();
      const auto [width, height] = surface->ShownSize();
      if (converter.Convert(frame.get(), width, height, picture)) surface->Present(picture);
      av_frame_unref(frame.get());
    }
  }

 private:
  bool DecodeNext() {
    while (!ended) {
      const int got = avcodec_receive_frame(decoder.get(), frame.get());
      if (got >= 0) {
        last_picture_at = BytesRead(input.get());
        next_time = FrameTime();
        return true;
      }
      if (got != AVERROR(EAGAIN)) {
        ended = true;
        break;
      }
      LimitReading(input.get(), last_picture_at + kBarrenBytes);
      if (av_read_frame(input.get(), packet.get()) < 0) {
        avcodec_send_packet(decoder.get(), nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
    }
    return false;
  }

  // Seconds from the start of the video at which the decoded picture is due.
  double FrameTime() {
    const AVStream* video = input->streams[stream];
    double time = previous_time + kDefaultFrameGap;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      const std::int64_t first = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
      time = static_cast<double>(frame->best_effort_timestamp - first) * av_q2d(video->time_base);
    }
    if (!(time >= previous_time)) time = previous_time;
    time = std::min(time, previous_time + kMaxFrameGap);
    previous_time = time;
    return time;
  }
};

// A video control's player: the pictures and the sound track of one file.
class ExportMedia::Player : public VideoPlayer {
 public:
  explicit Player(ExportMedia& media) : media_(media) {}
  ~Player() override { Close(); }

  void Open(const std::string& path) override {
    Stop();
    path_ = path;
  }

  void Play(std::shared_ptr<VideoSurface> surface) override {
    Stop();
    if (path_.empty() || !surface) return;
    surface_ = surface;
    auto showing = std::make_shared<Showing>();
    showing->surface = std::move(surface);
    showing->start_micros = media_.clock_.NowMicros();
    showing->input = OpenInput(path_, showing->stop);
    if (showing->input && showing->frame && showing->packet) {
      showing->stream = av_find_best_stream(showing->input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
      showing->decoder = OpenDecoder(showing->input.get(), showing->stream);
      showing->last_picture_at = BytesRead(showing->input.get());
    }
    if (!showing->decoder) showing->ended = true;
    showing->sound = media_.Start(path_);
    showing_ = showing;
    media_.showings_.push_back(showing);
    // The first picture shows at once, as the player's worker shows it.
    showing->ShowUpTo(showing->start_micros);
  }

  void Close() override {
    Stop();
    if (surface_) surface_->Clear();
    surface_.reset();
  }

 private:
  void Stop() {
    if (!showing_) return;
    showing_->stop.store(true);
    if (showing_->sound) showing_->sound->voice->Stop();
    showing_.reset();
  }

  ExportMedia& media_;
  std::string path_;
  std::shared_ptr<VideoSurface> surface_;
  std::shared_ptr<Showing> showing_;
};

ExportMedia::ExportMedia(const GameClock& clock, std::string program_folder, SoundSink sink)
    : clock_(clock), program_folder_(std::move(program_folder)), sink_(std::move(sink)) {}

ExportMedia::~ExportMedia() = default;

void ExportMedia::mciExecute(std::string_view command) {
  const std::optional<SoundCommand> read = ReadSoundCommand(command);
  if (!read) return;
  if (read->play) {
    const auto [path, fallback] = SoundFiles(read->name, program_folder_);
    Play(read->name, path, fallback);
  } else {
    MixTo(clock_.NowMicros());
    Close(read->name);
  }
}

void ExportMedia::sndPlaySoundA(const std::string& path, unsigned) {
  if (path.empty()) {
    MixTo(clock_.NowMicros());
    Close(kShotKey);
  } else {
    Play(kShotKey, path, {});
  }
}

std::unique_ptr<VideoPlayer> ExportMedia::NewVideoPlayer(std::string) { return std::make_unique<Player>(*this); }

void ExportMedia::Play(const std::string& key, const std::string& path, const std::string& fallback) {
  MixTo(clock_.NowMicros());
  Close(key);
  if (std::shared_ptr<Sound> sound = Start(ChosenSoundFile(path, fallback))) named_.emplace(key, std::move(sound));
}

void ExportMedia::Close(const std::string& key) {
  if (auto found = named_.find(key); found != named_.end()) {
    found->second->voice->Stop();
    named_.erase(found);
  }
}

std::shared_ptr<ExportMedia::Sound> ExportMedia::Start(const std::string& path) {
  MixTo(clock_.NowMicros());
  auto sound = std::make_shared<Sound>();
  sound->file = AudioFile::Open(path, sound->stop);
  if (!sound->file) return nullptr;
  sound->voice = std::make_shared<Voice>(kVoiceFrames);
  mixer_.Add(sound->voice);
  playing_.push_back(sound);
  return sound;
}

void ExportMedia::CatchUp(std::int64_t micros) {
  MixTo(micros);
  std::erase_if(showings_, [](const std::weak_ptr<Showing>& showing) { return showing.expired(); });
  for (const auto& weak : showings_)
    if (const auto showing = weak.lock()) showing->ShowUpTo(micros);
}

void ExportMedia::MixTo(std::int64_t micros) {
  const std::int64_t target = micros * kMixRate / 1000000;
  while (mixed_frames_ < target) {
    const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(kChunkFrames, target - mixed_frames_));
    for (const auto& sound : playing_) sound->Feed(frames * kMixChannels);
    chunk_.resize(frames * kMixChannels);
    mixer_.Mix(chunk_.data(), frames);
    std::erase_if(playing_, [](const std::shared_ptr<Sound>& sound) { return sound->voice->Over(); });
    sink_(chunk_.data(), frames);
    mixed_frames_ += static_cast<std::int64_t>(frames);
  }
}

}  // namespace media
