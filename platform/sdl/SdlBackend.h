// SdlBackend: real windows on the desktop, through SDL2.
//
// Each visible form is an ordinary decorated window of its client size, its
// client area's corner at the form's desktop position (both times the window
// scale, see SetScale) with or without a
// window manager (if the manager places the frame's corner there instead,
// the window is moved once it is shown); a form with an owner is the owner's
// transient window, kept above it by the window manager. The form is painted on the CPU straight into the window's
// own pixels and sent to the display, and only the part that changed is
// painted and sent: the canvas's damage, a box showing video, or the whole
// window when a control changed or the window was shown or uncovered.
// Run() is the event loop: it sleeps until the next timer is due or an event
// arrives, never spinning. A button released outside a window still delivers
// its up event. Keys are the keyboard's state while any of the program's
// windows has the focus, and a key going down is also told to the window
// system (P pauses the game); without a window manager a window takes the focus
// when the pointer enters it. X errors of requests that can race with the
// window manager (focus, raise, move) are ignored; only a lost connection to
// the display ends the program.
// Mouse positions reach the window system in the form's own client pixels
// at every scale: the device pixel divided by the scale, as a real number.
//
// Made for watching a replay (Mode::kWatch), it shows the game as a replay
// drives it (see SdlReplay): the clock is virtual and moved by the replay,
// the keys are the replay's, its pointer is drawn over the windows, the
// viewer's keys and clicks reach nothing, closing any window ends the
// program, and no single-copy lock is taken (a replay may be watched beside
// a game being played).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/Backend.h"
#include "platform/FormPainter.h"
#include "platform/SingleInstance.h"

class WindowSystem;
struct SDL_Window;
union SDL_Event;

class SdlBackend : public Backend {
 public:
  enum class Mode { kPlay, kWatch };
  explicit SdlBackend(Mode mode = Mode::kPlay);
  ~SdlBackend() override;

  // False when no display could be opened, or SDL found only a driver that
  // shows nothing (offscreen, dummy) and SDL_VIDEODRIVER did not name it.
  bool Ready() const { return ready_; }
  // The picture every window shows as its icon: a sprite pair, transparent
  // where the mask is white.
  void SetIcon(const Picture& mask, const Picture& sprite);
  // Every pixel of every window becomes a block of scale x scale device
  // pixels, and the windows sit at scale times their desktop positions.
  // 1 to 4; set before the first window shows.
  void SetScale(int scale);
  int Scale() const { return scale_; }
  // The folder ProgramFolder() answers from now on: where the game's files
  // lie when that is not the executable's own folder (an installed game).
  void SetProgramFolder(std::string folder) { program_folder_ = std::move(folder); }
  // The width and height of the desktop the windows are placed on.
  std::optional<std::pair<int, int>> DesktopSize() const;
  // Runs the event loop until the program ends.
  void Run(WindowSystem& windows);

  // Watching: holds a replay's key down or lets it go; KeyDown answers these.
  void HoldKey(int virtual_key, bool down);
  // Watching: the replay's pointer is at client point (x, y) of `form`.
  void ShowPointer(const Form& form, double x, double y);
  // Paints and sends what changed in the visible windows.
  void PresentChanged();
  // Waits for events at most `micros`, handling those that come; returns
  // soon after the first one.
  void WaitForEvents(WindowSystem& windows, std::int64_t micros);
  // Handles the events that have come, without waiting.
  void HandlePendingEvents(WindowSystem& windows);

  GameClock& Clock() override { return clock_; }
  std::int64_t NowMicros() const override { return clock_.NowMicros(); }
  bool KeyDown(int virtual_key) const override;
  // The folder set with SetProgramFolder, else the executable's.
  std::string ProgramFolder() const override;
  bool OtherCopyRunning() override;
  void FormShown(Form& form) override;
  void FormShownAgain(Form& form) override;
  void FormHidden(Form& form) override;
  void FormDestroyed(Form& form) override;
  void RefreshNow(Form& form) override;
  void Quit() override;
  std::shared_ptr<EventLoopWaker> VideoWaker() const override { return video_waker_; }

 private:
  struct Window {
    SDL_Window* sdl = nullptr;
    bool stale = true;  // must be painted whole: new, shown again or uncovered
    const void* surface = nullptr;         // the window's pixels when last painted
    std::uint64_t controls_version = 0;    // the form's controls when last painted
    std::uint64_t videos_version = 0;      // its video boxes' frames when last painted
    PixelRect pointer;                     // where a replay's pointer was last painted on it
    std::pair<int, int> asked;             // the position last asked of the window manager
    std::int64_t placing_until = 0;        // until then the window is moved where it belongs
    int corrections = 0;                   // moves made since it was shown
    std::uint64_t shown_order = 0;         // when it was last shown: the latest is in front
  };
  // How long after showing a window its place is still corrected.
  static constexpr std::int64_t kPlacingMicros = 2000000;
  // The most a window manager's frame moves the client area from the frame's
  // corner, in pixels; larger distances are never corrected.
  static constexpr int kLargestFrame = 128;

  void Handle(WindowSystem& windows, const SDL_Event& event);
  // Moves a window just shown so its client area lands on the form's position.
  void KeepInPlace(Form& form, Window& window);
  // Where the form's client area belongs on the desktop, in device pixels;
  // none when the window system chooses.
  std::optional<std::pair<int, int>> PlaceOf(const Form& form) const;
  Form* FormOf(std::uint32_t window_id) const;
  // A device pixel's coordinate in the form's client pixels.
  double Unscaled(int device) const { return static_cast<double>(device) / scale_; }
  // What changed on the form since the window was last painted; takes the
  // canvas's damage and records the versions and the pointer as painted.
  PixelRect TakeChangedArea(Form& form, Window& window, const void* surface);
  void Present(Form& form, Window& window);
  // A later copy of the program asked to see this one: bring the visible
  // windows forward, the front one last.
  void RaiseVisibleWindows();

  const Mode mode_;
  bool ready_ = false;
  bool quit_ = false;
  int scale_ = 1;
  std::string program_folder_;  // empty: the executable's folder
  GameClock clock_;
  std::set<int> held_keys_;  // a replay's keys, while watching
  std::uint32_t wake_event_ = 0;
  std::uint32_t show_request_event_ = 0;
  std::uint64_t shown_count_ = 0;
  std::shared_ptr<EventLoopWaker> video_waker_;
  std::map<Form*, Window> windows_;
  std::unique_ptr<SingleInstance> single_instance_;
  Picture icon_;  // 0xAARRGGBB
  FormPainter painter_;
  Picture frame_;  // the form painted here first when the window's pixels are laid out otherwise
};
