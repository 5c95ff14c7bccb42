// VideoFilePlayer: the worker that decodes a video and shows it in time.
#include "media/VideoFilePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/MediaInput.h"
#include "media/PictureConverter.h"
#include "platform/VideoSurface.h"

namespace media {

namespace {

// A picture is shown at most this long after the one before it, whatever its
// timestamp says, so a broken timestamp cannot freeze the video for long.
constexpr double kMaxFrameGap = 1.0;
constexpr double kDefaultFrameGap = 1.0 / 25;
// The video's sound track runs at most this far ahead of the device.
constexpr std::size_t kSoundTrackFrames = kMixRate * 3;
// Bytes a video may be read without yielding a picture or any sound.
constexpr std::int64_t kBarrenBytes = 8 << 20;

}  // namespace

struct VideoFilePlayer::Session {
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::shared_ptr<VideoSurface> surface;

  bool Stopped() const { return stop.load() || (surface && surface->Detached()); }
};

namespace {

class Playback {
 public:
  // The video's time zero is game instant `start_micros`; its sound track
  // starts `skip_samples` in.
  Playback(std::shared_ptr<VideoFilePlayer::Session> session, std::shared_ptr<AudioMixer> mixer, GameClock clock,
           std::int64_t start_micros, std::size_t skip_samples)
      : session_(std::move(session)),
        mixer_(std::move(mixer)),
        clock_(std::move(clock)),
        frame_(av_frame_alloc()),
        held_(av_frame_alloc()),
        packet_(av_packet_alloc()),
        start_micros_(start_micros),
        skip_samples_(skip_samples) {}

  ~Playback() {
    if (!voice_) return;
    if (session_->Stopped()) voice_->Stop();
    voice_->Finish();
  }

  void Run(const std::string& path) {
    input_ = OpenInput(path, session_->stop);
    if (!input_ || !frame_ || !held_ || !packet_) return;
    video_stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    video_ = OpenDecoder(input_.get(), video_stream_);
    if (mixer_->HasDevice()) {
      sound_stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
      if (CodecPtr decoder = OpenDecoder(input_.get(), sound_stream_)) {
        sound_ = std::make_unique<SoundTrackDecoder>(std::move(decoder));
        voice_ = std::make_shared<Voice>(kSoundTrackFrames);
        mixer_->Add(voice_);
      }
    }
    if (!video_ && !sound_) return;
    last_output_at_ = BytesRead(input_.get());
    while (!session_->Stopped()) {
      LimitReading(input_.get(), last_output_at_ + kBarrenBytes);
      if (av_read_frame(input_.get(), packet_.get()) < 0) break;
      if (packet_->stream_index == video_stream_ && video_) {
        ShowPictures(packet_.get());
      } else if (packet_->stream_index == sound_stream_ && sound_) {
        PlaySound(packet_.get());
      }
      av_packet_unref(packet_.get());
    }
    if (video_) ShowPictures(nullptr);
    if (video_) ShowHeld();
    if (sound_) PlaySound(nullptr);
  }

 private:
  void ShowPictures(const AVPacket* packet) {
    if (avcodec_send_packet(video_.get(), packet) < 0 && packet != nullptr) return;
    while (!session_->Stopped() && avcodec_receive_frame(video_.get(), frame_.get()) >= 0) {
      const std::int64_t due = DueMicros(FrameTime(frame_.get()));
      if (catching_up_ && due <= clock_.NowMicros()) {
        // Already due: it is shown only if no later picture is due too.
        av_frame_unref(held_.get());
        av_frame_move_ref(held_.get(), frame_.get());
        continue;
      }
      catching_up_ = false;
      ShowHeld();
      clock_.WaitUntil(due, [this] { return session_->Stopped(); });
      Present(frame_.get());
      av_frame_unref(frame_.get());
    }
  }

  // Shows the last picture that was due when the worker caught up, if any.
  void ShowHeld() {
    if (held_->data[0] == nullptr || session_->Stopped()) return;
    Present(held_.get());
    av_frame_unref(held_.get());
  }

  // Seconds from the start of the video at which `frame` is due.
  double FrameTime(const AVFrame* frame) {
    const AVStream* stream = input_->streams[video_stream_];
    double time = previous_time_ + kDefaultFrameGap;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
      time = static_cast<double>(frame->best_effort_timestamp - first) * av_q2d(stream->time_base);
    }
    if (!(time >= previous_time_)) time = previous_time_;
    time = std::min(time, previous_time_ + kMaxFrameGap);
    previous_time_ = time;
    return time;
  }

  // The game instant at which a picture `time` seconds into the video is due.
  std::int64_t DueMicros(double time) const { return start_micros_ + static_cast<std::int64_t>(std::llround(time * 1e6)); }

  void Present(const AVFrame* frame) {
    if (!session_->surface) return;
    const auto [width, height] = session_->surface->ShownSize();
    if (!converter_.Convert(frame, width, height, picture_)) return;
    last_output_at_ = BytesRead(input_.get());
    // Under the session's lock, so that a Close() clearing the surface
    // cannot be overtaken by a picture of the stopped video. The surface
    // hands back the frame it showed, to be filled next.
    std::lock_guard lock(session_->mutex);
    if (session_->Stopped()) return;
    session_->surface->Present(picture_);
  }

  void PlaySound(const AVPacket* packet) {
    samples_.clear();
    sound_->Decode(packet, samples_);
    SkipLeading(samples_, skip_samples_);
    if (!samples_.empty()) last_output_at_ = BytesRead(input_.get());
    voice_->Write(samples_.data(), samples_.size());
  }

  std::shared_ptr<VideoFilePlayer::Session> session_;
  std::shared_ptr<AudioMixer> mixer_;
  const GameClock clock_;
  FormatPtr input_;
  int video_stream_ = -1;
  int sound_stream_ = -1;
  CodecPtr video_;
  std::unique_ptr<SoundTrackDecoder> sound_;
  std::shared_ptr<Voice> voice_;
  FramePtr frame_;
  FramePtr held_;  // while catching up: the latest picture already due, not shown yet
  PacketPtr packet_;
  PictureConverter converter_;
  VideoFrame picture_;  // the next picture, converted for the box
  std::vector<float> samples_;
  const std::int64_t start_micros_;
  std::size_t skip_samples_;  // of the sound track, still to be dropped
  // From the start until a picture comes that is not due yet.
  bool catching_up_ = true;
  std::int64_t last_output_at_ = 0;  // bytes read when a picture or sound last came out
  double previous_time_ = -kDefaultFrameGap;
};

}  // namespace

VideoFilePlayer::VideoFilePlayer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<MediaWorkers> workers,
                                 const GameClock& clock)
    : mixer_(std::move(mixer)), workers_(std::move(workers)), clock_(clock) {}

VideoFilePlayer::~VideoFilePlayer() { Close(); }

void VideoFilePlayer::Open(const std::string& path) {
  StopSession();
  path_ = path;
}

void VideoFilePlayer::Play(std::shared_ptr<VideoSurface> surface) { PlaySince(std::move(surface), clock_.NowMicros()); }

void VideoFilePlayer::PlaySince(std::shared_ptr<VideoSurface> surface, std::int64_t started_micros) {
  StopSession();
  if (path_.empty()) return;
  surface_ = surface;
  session_ = std::make_shared<Session>();
  session_->surface = std::move(surface);
  const std::size_t skip = SamplesIn(clock_.NowMicros() - started_micros);
  workers_->Start([session = session_, mixer = mixer_, clock = clock_, path = path_, started_micros, skip] {
    Playback playback(session, mixer, clock, started_micros, skip);
    playback.Run(path);
  });
}

void VideoFilePlayer::Close() {
  if (session_) {
    std::lock_guard lock(session_->mutex);
    session_->stop.store(true);
    if (surface_) surface_->Clear();
    clock_.WakeWaiters();
  } else if (surface_) {
    surface_->Clear();
  }
  session_.reset();
  surface_.reset();
}

void VideoFilePlayer::StopSession() {
  if (!session_) return;
  {
    std::lock_guard lock(session_->mutex);
    session_->stop.store(true);
  }
  clock_.WakeWaiters();
  session_.reset();
}

}  // namespace media
