// SdlBackend: real windows on the desktop, through SDL2, one for each
// visible form; the program's backend in play.
//
// What it guarantees:
// - It is Ready() only when a display was opened through a driver that
//   shows something: a driver that shows nothing (offscreen, dummy) counts
//   as no display unless SDL_VIDEODRIVER named it. Unready, it makes no
//   window and Run() returns at once; every other call is harmless.
// - A form's window is made the first time the form shows, with the form's
//   caption as its title, the program's icon (SetIcon) and its client size
//   times the window scale (SetScale, set before the first window shows);
//   it is hidden, not destroyed, when the form hides, and destroyed when the
//   form is.
//   X11Placement.h says where it stands and which window comes to the front.
//   A window that cannot be made is written to the developer log and the
//   form goes on without one.
// - What a window shows is its form, painted by SdlPresenter: only what
//   changed is painted and sent, after every turn of the event loop and at
//   once on RefreshNow; all of a window when it was shown or uncovered. A
//   window made larger anyway shows the form in its middle, on black.
// - Mouse positions reach the window system in the form's own client pixels
//   at every scale: the device pixel divided by the scale, as a real
//   number. ClientPlace answers where the X server has a visible window's
//   client area, so a button held on one window and moved over another
//   reaches the first at the right point wherever the windows were put.
// - The clock follows the machine's monotonic clock (a backend made for
//   watching passes a virtual one); Run() is the event loop (SdlEvents.h:
//   which events reach the window system, and how the keyboard is read).
// - OtherCopyRunning takes the single-copy lock on its first call; a later
//   copy asks this one, with the X server time of its start, to bring its
//   windows to the front, and this one does so on its UI thread.
// - X errors of requests that can race with the window manager are ignored;
//   only a lost connection to the display ends the program.
// - Quit() hides every window at once and ends the loop; nothing is shown
//   again.
// Every call is made on the UI thread, except what SdlEvents says may come
// from other threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/SingleInstance.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/X11Placement.h"

class WindowSystem;
struct SDL_Window;
union SDL_Event;

class SdlBackend : public Backend {
 public:
  SdlBackend() : SdlBackend(GameClock::Source::kMonotonic) {}
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool Ready() const { return ready_; }
  // The picture every window shows as its icon: a sprite pair, transparent
  // where the mask is white.
  void SetIcon(const Picture& mask, const Picture& sprite);
  // Every pixel of every window becomes a block of scale x scale device
  // pixels, and the windows sit at scale times their desktop positions.
  // 1 to 4 (others are brought into that range).
  void SetScale(int scale);
  int Scale() const { return scale_; }
  // The folder ProgramFolder() answers from now on: where the game's files
  // lie when that is not the executable's own folder (an installed game).
  void SetProgramFolder(std::string folder) { program_folder_ = std::move(folder); }
  // The width and height of the desktop the windows are placed on.
  std::optional<std::pair<int, int>> DesktopSize() const;
  // Runs the event loop until the program ends.
  void Run(WindowSystem& windows);

  // Paints and sends what changed in the visible windows.
  void PresentChanged();
  // Waits for events at most `micros`, handling those that come; returns
  // soon after the first one.
  void WaitForEvents(WindowSystem& windows, std::int64_t micros);
  // Handles the events that have come, without waiting.
  void HandlePendingEvents(WindowSystem& windows);

  GameClock& Clock() override { return *clock_; }
  std::int64_t NowMicros() const override { return clock_->NowMicros(); }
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
  std::shared_ptr<EventLoopWaker> VideoWaker() const override;

 protected:
  explicit SdlBackend(GameClock::Source clock);
  // Every event comes here first: true when the backend answered it itself
  // and it goes no further (a backend made for watching answers the
  // viewer's input).
  virtual bool ViewerInput(WindowSystem& /*windows*/, const SDL_Event& /*event*/) { return false; }
  FormPainter& Painter() { return presenter_.Painter(); }
  // Every window shows `status` in a bar of the window layer (see
  // FormPainter::ShowStatus); empty for none. A change paints the windows whole.
  void ShowStatusBar(std::string status);
  // A new clock of the same kind, at zero: for a game built again from its
  // start (a watched replay jumping), once the one before is gone.
  void NewClock() { clock_.emplace(clock_source_); }
  // The form whose window SDL names so; none for a window of no form.
  Form* FormOf(std::uint32_t window_id) const;

 private:
  friend class SdlEvents;

  struct Window {
    SDL_Window* sdl = nullptr;
    SdlPresenter::Shown shown;     // what it shows
    X11Placement::Place place;     // where it is asked to stand
    std::uint64_t shown_order = 0;  // when it was last shown: the latest is in front

    // Destroys the window, after what the X server holds for its pictures
    // (the server frees a window's pictures with it).
    void Destroy();
  };

  // For the event loop (SdlEvents).
  bool Quitting() const { return quit_; }
  SDL_Window* SdlWindowOf(const Form& form) const;
  std::vector<SDL_Window*> SdlWindows() const;
  // A device pixel of the form's window in the form's client pixels.
  double ClientX(const Form& form, int device_x) const;
  double ClientY(const Form& form, int device_y) const;
  // The window was uncovered: it is painted whole again.
  void Uncovered(Form& form);
  // Moves a window just shown or moved so its client area lands on the form's position.
  void KeepInPlace(Form& form);
  // A later copy of the program asked to see this one: bring the visible
  // windows forward, the front one last.
  void RaiseVisibleWindows(const ShowRequest& request);

  // Where the form's client area belongs on the desktop, in device pixels;
  // none when the window system chooses.
  std::optional<X11Placement::Point> PlaceOf(const Form& form) const;
  // A device pixel's coordinate in the form's client pixels.
  double Unscaled(int device) const { return static_cast<double>(device) / scale_; }
  // Makes the form's window, hidden; false when SDL could not.
  bool MakeWindow(const Form& form, Window& window);
  // A hidden window's pixels are given back, and made again at its size when
  // it is shown: at scale 3 they take 17 MB, and the intro's window stays
  // hidden for the rest of the game.
  static void DropPixels(SDL_Window* window);
  void RemakePixels(const Form& form, SDL_Window* window) const;
  void Present(Form& form, Window& window) { presenter_.Present(form, window.sdl, window.shown); }

  bool ready_ = false;
  bool quit_ = false;
  int scale_ = 1;
  std::string program_folder_;  // empty: the executable's folder
  const GameClock::Source clock_source_;
  std::optional<GameClock> clock_;  // always set
  std::uint64_t shown_count_ = 0;
  std::map<Form*, Window, std::less<>> windows_;
  std::unique_ptr<SingleInstance> single_instance_;
  Picture icon_;  // 0xAARRGGBB
  SdlPresenter presenter_;
  X11Placement placement_;
  std::unique_ptr<SdlEvents> events_;  // while SDL's events run
};
