// Export: runs a replay headless and hands its pictures and sound to the encoder.
#include "app/Export.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "game/Game.h"
#include "game/HeadlessGame.h"
#include "media/ExportMedia.h"
#include "media/MediaInput.h"
#include "media/VideoExport.h"
#include "platform/FormPainter.h"
#include "platform/FormSlot.h"
#include "platform/FramePacer.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"

namespace {

constexpr int kFramesPerSecond = 30;
// The desktop rectangle the game's windows share at scale 1: the battle
// window's place, one pixel wider than the intro's and the menu's and made
// even for the encoders.
constexpr int kDesktopLeft = 171;
constexpr int kDesktopTop = 115;
constexpr int kDesktopWidth = 1008;
constexpr int kDesktopHeight = 488;
// How often the progress line is written, in wall time.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);  // on a terminal
constexpr auto kLoggedProgressEvery = std::chrono::seconds(5);     // into a file or a pipe

volatile sig_atomic_t stop_signal = 0;

void NoteStopSignal(int signal) { stop_signal = signal; }

// SIGINT and SIGTERM only set stop_signal while an export runs.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &interrupt_);
    sigaction(SIGTERM, &action, &terminate_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGTERM, &terminate_, nullptr);
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction terminate_ {};
};

// The video file under its temporary name; removed unless Keep() moved it to
// its final one.
class TemporaryFile {
 public:
  // Makes ".NAME.XXXXXX" in the folder of `final_path`; empty Path() on failure.
  explicit TemporaryFile(std::string final_path) : final_(std::move(final_path)) {
    const std::size_t slash = final_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    std::string name = folder + "." + final_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    // mkstemp makes the file for its owner alone; the video gets the usual
    // permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    path_ = pattern.data();
  }
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  bool Keep() {
    if (std::rename(path_.c_str(), final_.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string final_;
  std::string path_;
};

std::string Minutes(std::chrono::seconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(time.count() / 60),
                static_cast<long long>(time.count() % 60));
  return text;
}

// The progress on standard error: on a terminal one line rewritten in place;
// into a file or a pipe a whole line now and then, so a log holds no
// carriage returns.
class Progress {
 public:
  explicit Progress(std::int64_t total) : total_(total) {}

  void Show(std::int64_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (done < total_ && now - shown_ < (terminal_ ? kProgressEvery : kLoggedProgressEvery)) return;
    shown_ = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
    const double share = static_cast<double>(done) / static_cast<double>(std::max<std::int64_t>(total_, 1));
    std::string line = std::string(terminal_ ? "\r" : "") + "brennok: exporting " +
                       std::to_string(std::lround(share * 100)) + "%, " + Minutes(elapsed) + " elapsed";
    if (done > 0 && done < total_) {
      const auto left = std::chrono::duration<double>(now - start_) * (1.0 / share - 1.0);
      line += ", about " + Minutes(std::chrono::duration_cast<std::chrono::seconds>(left)) + " left";
    }
    if (terminal_) line += "   ";  // covers a longer line before it
    if (done >= total_ || !terminal_) line += "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }

 private:
  const std::int64_t total_;
  const bool terminal_ = isatty(fileno(stderr)) != 0;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
};

// Paints every window shown, at its place, into `desktop`.
class DesktopPainter {
 public:
  explicit DesktopPainter(int scale) : scale_(scale) {
    desktop_.width = kDesktopWidth * scale;
    desktop_.height = kDesktopHeight * scale;
  }

  const Picture& Paint(const WindowSystem& windows) {
    desktop_.pixels.assign(static_cast<std::size_t>(desktop_.width) * desktop_.height, 0);
    for (const FormSlotBase* slot : windows.Slots()) {
      const Form* form = slot->GetForm();
      if (!form || !form->Visible()) continue;
      const FormLayout& layout = form->Layout();
      window_.width = layout.client_width * scale_;
      window_.height = layout.client_height * scale_;
      window_.pixels.resize(static_cast<std::size_t>(window_.width) * window_.height);
      const PixelTarget target{window_.pixels.data(), window_.width, window_.height, window_.width};
      painter_.Paint(*form, target, {0, 0, layout.client_width, layout.client_height}, scale_);
      const DesktopPoint origin = windows.ClientOrigin(*form);
      Place(static_cast<int>(std::lround(origin.x)) - kDesktopLeft, static_cast<int>(std::lround(origin.y)) - kDesktopTop);
    }
    return desktop_;
  }

 private:
  // Copies the window's pixels to (left, top) at scale 1, cut at the edges.
  void Place(int left, int top) {
    const PixelRect shown = Intersect(desktop_.Bounds(), {left * scale_, top * scale_, left * scale_ + window_.width,
                                                          top * scale_ + window_.height});
    for (int y = shown.top; y < shown.bottom; ++y) {
      const std::uint32_t* from = window_.pixels.data() + static_cast<std::size_t>(y - top * scale_) * window_.width +
                                  (shown.left - left * scale_);
      std::copy_n(from, shown.right - shown.left,
                  desktop_.pixels.data() + static_cast<std::size_t>(y) * desktop_.width + shown.left);
    }
  }

  const int scale_;
  FormPainter painter_;
  Picture window_;
  Picture desktop_;
};

// Runs the script of `path` on `runner`; the exit status, its message in `errors`.
int RunFile(ScriptRunner& runner, const std::string& path, std::ostream& errors) {
  std::string error;
  std::optional<ScriptReader> script = ScriptReader::OpenFile(path, error);
  if (!script) {
    errors << Printable("brennok: cannot read " + path + ": " + error) << "\n";
    return 1;
  }
  return runner.RunScript(*script, errors);
}

// The game time the script runs for, in microseconds, or its exit status
// when it cannot run to its end.
int MeasureLength(const std::string& path, std::int64_t& micros, std::ostream& errors) {
  HeadlessGame headless;
  ScriptRunner runner(headless.game, headless.backend, "brennok");
  const int status = RunFile(runner, path, errors);
  micros = headless.backend.NowMicros();
  return status;
}

// The game with the media for the export, built before the runner.
struct ExportedGame {
  ExportedGame(const std::string& program_folder, media::ExportMedia::SoundSink sink)
      : backend(program_folder), media(backend.Clock(), program_folder, std::move(sink)) {}

  HeadlessBackend backend;
  WindowSystem windows{backend};
  media::ExportMedia media;
  Game game{windows, media};
};

}  // namespace

int ExportReplay(const ExportRequest& request, std::ostream& errors) {
  const std::optional<media::ExportKind> kind = media::ExportKindFor(request.video);
  if (!kind) {
    errors << Printable("brennok: cannot tell what kind of video to write from the name " + request.video +
                        ": give it the extension .webm, .mp4 or .mkv")
           << "\n";
    return 2;
  }
  StopSignals signals;
  stop_signal = 0;
  std::int64_t length = 0;
  if (const int status = MeasureLength(request.replay, length, errors); status != 0) return status;
  if (stop_signal) return 128 + stop_signal;
  const std::int64_t frames = std::max<std::int64_t>(1, (length * kFramesPerSecond + 999999) / 1000000);

  TemporaryFile file(request.video);
  if (file.Path().empty()) {
    errors << Printable("brennok: cannot write " + request.video + ": " + std::strerror(errno)) << "\n";
    return 1;
  }
  std::string error;
  const int scale = std::clamp(request.scale, 1, 4);
  std::unique_ptr<media::VideoExport> video = media::VideoExport::Open(
      file.Path(), *kind, kDesktopWidth * scale, kDesktopHeight * scale, kFramesPerSecond, error);
  if (!video) {
    errors << Printable("brennok: cannot write " + request.video + ": " + error) << "\n";
    return 1;
  }

  // The sound ends with the last picture.
  const std::int64_t sound_frames = frames * media::kMixRate / kFramesPerSecond;
  std::int64_t sound_written = 0;
  bool failed = false;
  ExportedGame exported(request.program_folder, [&](const std::int16_t* samples, std::size_t count) {
    const auto taken = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count),
                                                                       sound_frames - sound_written));
    if (failed || taken == 0) return;
    sound_written += static_cast<std::int64_t>(taken);
    failed = !video->AddSound(samples, taken);
  });
  exported.media.SetVolume(request.volume);
  exported.media.SetMuted(request.muted);
  DesktopPainter painter(scale);
  Progress progress(frames);
  FramePacer pacer(exported.backend, kFramesPerSecond, frames, [&](std::int64_t k, std::int64_t micros) {
    if (failed || stop_signal) return;
    exported.media.CatchUp(micros);
    failed = failed || !video->AddPicture(painter.Paint(exported.windows));
    progress.Show(k + 1);
    // Ending the game ends the script at its next line.
    if (failed || stop_signal) exported.windows.End();
  });
  ScriptRunner runner(exported.game, pacer, "brennok");
  std::ostringstream run_errors;
  const int status = RunFile(runner, request.replay, run_errors);
  if (!failed && !stop_signal) {
    pacer.Finish();
    exported.media.CatchUp(pacer.FrameMicros(frames) + 1000);
  }
  if (stop_signal) {
    errors << "\nbrennok: export stopped; no video written\n";
    return 128 + stop_signal;
  }
  if (status != 0) {
    errors << run_errors.str();
    return status;
  }
  if (failed || !video->Finish() || !file.Keep()) {
    errors << Printable("brennok: cannot write " + request.video + ": " +
                        (video->Error().empty() ? std::strerror(errno) : video->Error()))
           << "\n";
    return 1;
  }
  return 0;
}
