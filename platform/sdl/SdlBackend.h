// SdlBackend: real windows on the desktop, through SDL2.
//
// Each visible form is an ordinary decorated window of its client size that
// can be neither maximised nor resized, its client area's corner at the
// form's desktop position (both times the window scale, see SetScale) with
// or without a window manager: where the window manager tells the frame it
// will give a window before mapping it, the window asks for its frame's
// corner to be put where that lands the client area; elsewhere it asks for
// its client area's corner, and if the manager places the frame's corner
// there instead, the window is moved once it is shown. A form with an owner
// is the owner's dialog: kept above it by the window manager, with no
// taskbar entry of its own; when it hides with the keyboard focus, the owner
// asks for the focus back. A window made larger anyway shows the form in
// its middle, at its scale, on black. Only what changed is painted and sent
// to the display (see SdlPresenter); all of a window when it was shown or
// uncovered.
// Run() is the event loop: it sleeps until the next timer is due or an event
// arrives, never spinning. A button released outside a window still delivers
// its up event. Keys are the keyboard's state while any of the program's
// windows has the focus, also a key held while the focus moves between them
// (see X11Keyboard.h), and a key going down is also told to the window
// system (P pauses the game); without a window manager a window takes the focus
// when the pointer enters it. X errors of requests that can race with the
// window manager (focus, raise, move) are ignored; only a lost connection to
// the display ends the program.
// Mouse positions reach the window system in the form's own client pixels
// at every scale: the device pixel divided by the scale, as a real number;
// the windows' places (ClientPlace) are where the X server has them, so a
// button held on one window and moved over another reaches the first at
// the right point wherever the player or the window manager put them.
// A later copy of the program brings this one's windows to the front with
// the X server time of its own start (see X11Activation.h).
//
// Made for watching a replay (Mode::kWatch), it shows the game as a replay
// drives it (see SdlReplay): the clock is virtual and moved by the replay,
// the keys are the replay's, its pointer is drawn over the windows, the
// viewer's keys and clicks reach nothing, closing any window ends the
// program, no single-copy lock is taken (a replay may be watched beside
// a game being played), and the windows keep the design's places for
// the window system, as in the simulator.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/Backend.h"
#include "platform/SingleInstance.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/X11Keyboard.h"

class WindowSystem;
struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;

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
  std::optional<DesktopPoint> ClientPlace(const Form& form) const override;
  std::shared_ptr<EventLoopWaker> VideoWaker() const override { return video_waker_; }

 private:
  struct Window {
    SDL_Window* sdl = nullptr;
    SdlPresenter::Shown shown;             // what it shows
    std::pair<int, int> asked;             // the position last asked of the window manager
    std::int64_t placing_until = 0;        // until then the window is moved where it belongs
    int corrections = 0;                   // moves made since it was shown
    std::uint64_t shown_order = 0;         // when it was last shown: the latest is in front
    std::optional<std::pair<int, int>> frame;  // its frame's left and top, as the window manager told them
  };
  // How long after showing a window its place is still corrected.
  static constexpr std::int64_t kPlacingMicros = 2000000;
  // How long a new window waits for the window manager to tell its frame.
  static constexpr std::chrono::milliseconds kFrameAnswerWait{100};
  // The most a window manager's frame moves the client area from the frame's
  // corner, in pixels; larger distances are never corrected.
  static constexpr int kLargestFrame = 128;

  void Handle(WindowSystem& windows, const SDL_Event& event);
  // SDL let go of a key: for good, or because the focus moved.
  void KeyLetGo(const SDL_KeyboardEvent& key);
  // Moves a window just shown so its client area lands on the form's position.
  void KeepInPlace(Form& form, Window& window);
  // Where the form's client area belongs on the desktop, in device pixels;
  // none when the window system chooses.
  std::optional<std::pair<int, int>> PlaceOf(const Form& form) const;
  Form* FormOf(std::uint32_t window_id) const;
  // A device pixel's coordinate in the form's client pixels.
  double Unscaled(int device) const { return static_cast<double>(device) / scale_; }
  // A point of the form's window, in device pixels, in the form's client pixels.
  double ClientX(const Form& form, int device_x) const;
  double ClientY(const Form& form, int device_y) const;
  void Present(Form& form, Window& window) { presenter_.Present(form, window.sdl, window.shown); }
  // A later copy of the program asked to see this one: bring the visible
  // windows forward, the front one last, for the player's action that
  // started the later copy.
  void RaiseVisibleWindows(const ShowRequest& request);

  const Mode mode_;
  bool ready_ = false;
  bool quit_ = false;
  bool frames_unanswered_ = false;  // the window manager did not tell a new window's frame
  int scale_ = 1;
  std::string program_folder_;  // empty: the executable's folder
  GameClock clock_;
  std::set<int> held_keys_;  // a replay's keys, while watching
  mutable X11Keyboard keyboard_;
  // Letters (bit 0 for A) held on the keyboard when SDL let go of them.
  mutable std::uint32_t carried_keys_ = 0;
  std::uint32_t wake_event_ = 0;
  std::uint32_t show_request_event_ = 0;
  std::uint64_t shown_count_ = 0;
  std::shared_ptr<EventLoopWaker> video_waker_;
  std::map<Form*, Window, std::less<>> windows_;
  std::unique_ptr<SingleInstance> single_instance_;
  std::mutex show_request_mutex_;
  std::optional<ShowRequest> show_request_;  // the latest, from the single-copy listener's thread
  Picture icon_;  // 0xAARRGGBB
  SdlPresenter presenter_;
};
