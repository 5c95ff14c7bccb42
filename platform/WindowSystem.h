// WindowSystem: the game's own small desktop toolkit.
//
// It keeps the forms, their timers and the mouse, and runs every handler on
// the one UI thread, one at a time and each to its end. A backend (SDL for
// real windows, headless for tests and the simulator) feeds it time, keys and
// mouse events; see Backend.h.
//
// Mouse rules: an event goes to the topmost visible control under the pointer,
// else to the form's own surface. After a button goes down, moves and the
// button-up go to that same control or surface wherever the pointer is, until
// every button is up again; a point on another form reaches the capturing form
// in its own client coordinates, through the two windows' places on the
// desktop (ClientOrigin). A click is a button-down and a button-up on the same
// control (or surface), the up judged at the point as the capturing form sees
// it; Click runs after MouseUp. Events for hidden or unloaded forms, or hidden
// controls, are dropped.
//
// Pause: SetPaused stops the game and lets it go on again (the program gives
// the player a key for it, see SetKeyCommand). While it stands the
// backend's clock stands (no timer fires, videos and sounds hold), every
// window shows a dim veil with "Пауза" over what it showed, and no input
// reaches the forms except a window's frame being closed; a button let go
// meanwhile is let go for the forms when the game goes on. A key the program
// answers itself (SetKeyCommand), such as its pause key, is never a key of
// the game.
//
// Time: a handler sees the instant its event belongs to (NowMicros), never
// the running clock. A timer's handler runs at the timer's due instant, also
// when the loop fires it late; a mouse event, a frame's close or anything
// outside a handler is placed at the clock's reading, but never before an
// instant already handed out and never at or after the instant of a timer
// that is due and has not fired yet. A run therefore follows the same
// schedule as on the headless backend's virtual clock, except for the ticks
// a late loop merged (see FireNextDueTimer), which the journal is told of.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/Control.h"

class DispatchJournal;
class Form;
class FormSlotBase;
class Timer;

enum class MouseAction { Move, Down, Up };

class WindowSystem {
 public:
  explicit WindowSystem(Backend& backend);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  Backend& GetBackend() const { return backend_; }

  // Services the game asks for.
  // The instant of game time of the event being handled (see Time above).
  std::int64_t NowMicros() const;
  // Non-zero while the key is down, 0 while it is up (always 0 for the keys
  // of the program: those with a command).
  std::int16_t GetAsyncKeyState(int virtual_key) const;
  std::string AppPath() const { return backend_.ProgramFolder(); }
  bool PrevInstance() const { return backend_.OtherCopyRunning(); }
  // Runs `start` (the program's first screen being shown) as one event at
  // the clock's reading, told to the journal as the run's beginning.
  void Begin(const std::function<void()>& start);
  // Ends the program at once: every timer stops, every window closes, the
  // event loop returns. Handlers that are running finish.
  void End();
  bool Ended() const { return ended_; }

  // Forms by name, for the simulator and the backends.
  const std::vector<FormSlotBase*>& Slots() const { return slots_; }
  FormSlotBase* FindSlot(const std::string& name) const;

  // Where the form's client area lies on the desktop: what the backend says,
  // else the place of its layout; a form that leaves its place to the window
  // system and that the backend does not place sits at the desktop's corner.
  DesktopPoint ClientOrigin(const Form& form) const;

  // Backends: dispatch a mouse event at client point (x, y) of `form`.
  void DispatchMouse(Form& form, MouseAction action, int button, double x, double y);
  // Backends: the player closed the window of `form` through its frame.
  void DispatchFrameClose(Form& form);
  // Backends: a key went down ('A' to 'Z'; not the keyboard's repeats).
  void DispatchKeyPress(int virtual_key);

  // Pauses the game or lets it go on.
  void SetPaused(bool paused);
  bool Paused() const { return backend_.Clock().Paused(); }
  // Stops the game for good under the pause's veil, which shows `text` in
  // every window in place of "Пауза" (a watched replay that drifted): no
  // key command runs any more, SetPaused(false) does not let it go on; a
  // window's frame can still be closed.
  void ShowNotice(std::string text);
  const std::string& Notice() const { return notice_; }
  // A key the program answers itself, outside the game (M: sound off and on;
  // P: pause), in place of any command the key had; while the game is paused
  // it is ignored unless answered then too (the pause key).
  enum class WhilePaused { kIgnored, kAnswered };
  void SetKeyCommand(int virtual_key, std::function<void()> command, WhilePaused while_paused = WhilePaused::kIgnored);
  // Backends: when the next timer is due (INT64_MAX when none is enabled).
  std::int64_t NextDueMicros() const;
  // Backends: fires the earliest timer due at or before the backend's clock;
  // returns the timer that fired, or nullptr if none was due. The timer may
  // already be destroyed when this returns; compare, never dereference.
  // Ticks that fell due again by the time its handler returned are merged
  // into this one: the timer keeps its phase and fires next after the clock.
  const Timer* FireNextDueTimer();
  // Replays: the running timer's next `ticks` ticks do not fire, as when a
  // late loop merged them; it keeps its phase. False when it is not running.
  bool SkipTicks(const Timer& timer, std::int64_t ticks);
  // Backends: fires every timer that is due now, each once.
  void FireDueTimers();
  // Backends: the loop is about to wait for the next timer or event; called
  // at least once a second while the game runs. Tells the journal the
  // instant game time has reached, which no later event comes before.
  void Idle();

  // Tools: called just before every event handler runs, with its form and
  // its name ("Timer1_Timer", "Form_MouseMove", "Label10_Click", "Form_Load").
  using HandlerObserver = std::function<void(const Form& form, const std::string& handler)>;
  void SetHandlerObserver(HandlerObserver observer) { observer_ = std::move(observer); }
  // Recorders: told of every event the game is handed (see DispatchJournal.h);
  // nullptr for none. The journal must outlive the window system or be unset.
  void SetJournal(DispatchJournal* journal) { journal_ = journal; }

 private:
  friend class Form;
  friend class FormSlotBase;
  friend class Timer;

  struct Capture {
    Form* form = nullptr;
    Control* control = nullptr;  // nullptr: the form's surface
    int buttons = 0;
  };
  // A held button let go while the game stood.
  struct Release {
    int button = 0;
    double x = 0, y = 0;
  };

  // Bookkeeping called by forms, timers and slots.
  void AddSlot(FormSlotBase& slot);
  void RemoveSlot(FormSlotBase& slot);
  void AddTimer(Timer& timer);
  void RemoveTimer(Timer& timer);
  std::uint64_t NextTimerOrder() { return ++timer_order_; }
  // Keeps an unloaded form alive until the event being handled is over.
  void Bury(std::unique_ptr<Form> form);
  void FormUnloading(Form& form);

  // Runs one event handler: counts nesting, and destroys unloaded forms once
  // the outermost handler has returned.
  void RunHandler(const std::function<void()>& handler);
  // The instant an event arriving now belongs to (see Time above).
  std::int64_t ArrivalMicros() const;
  // Runs the handler of an event that belongs to `micros`.
  void RunHandlerAt(std::int64_t micros, const std::function<void()>& handler);

  Control* ControlAt(const Form& form, double x, double y) const;
  void Deliver(Form& form, Control* target, MouseAction action, int button, double x, double y);
  void Observe(const Form& form, const std::string& handler) const {
    if (observer_) observer_(form, handler);
  }

  Backend& backend_;
  std::vector<FormSlotBase*> slots_;
  std::vector<Timer*> timers_;
  std::vector<std::unique_ptr<Form>> graveyard_;
  std::uint64_t timer_order_ = 0;
  int handler_depth_ = 0;
  std::int64_t event_micros_ = 0;  // the instant of the event being handled
  std::int64_t latest_micros_ = 0;  // the latest instant handed to a handler
  mutable bool instant_read_ = false;  // whether the running event's handlers asked for the instant
  bool ended_ = false;
  std::string notice_;
  Capture capture_;
  std::vector<Release> releases_while_paused_;
  struct KeyCommand {
    int key = 0;
    std::function<void()> run;
    WhilePaused while_paused = WhilePaused::kIgnored;
  };
  std::vector<KeyCommand> key_commands_;
  HandlerObserver observer_;
  DispatchJournal* journal_ = nullptr;
};
