// DispatchJournal: told of everything the window system hands to the game, in
// the order the handlers see it, so a run can be written down and replayed.
//
// A run is decided by the order of these events alone: the game reads no
// clock but the instant of the event it handles (WindowSystem::NowMicros),
// and its media never answer back. The journal is told:
// - before a timer's handler runs, and after it, with the number of ticks
//   the loop merged into this one because it came late (they will not fire);
// - before a mouse event or a frame's close reaches a form, and after its
//   handlers, with whether they asked for the instant (a timer switched on
//   counts from it; an event whose handlers did not ask may be replayed
//   anywhere between the same two ticks);
// - what the key-state query answered, each time it is asked;
// - that the loop is about to wait with nothing to hand the game, with the
//   instant game time has reached (at least once a second while it runs);
// - that the game is about to pause (game time stands until it goes on);
// - that the program ends (the handler that ends it may still be running).
#pragma once

#include <cstdint>
#include <string>

class Form;
class Timer;
enum class MouseAction;

class DispatchJournal {
 public:
  virtual ~DispatchJournal() = default;

  // The program's first screen is shown at `micros` (WindowSystem::Begin).
  virtual void Starting(std::int64_t micros) = 0;
  // A tick due at `due_micros` is about to run its handler.
  virtual void TimerFiring(std::int64_t due_micros) = 0;
  // `due_micros` is the instant the tick belongs to, the handler's NowMicros;
  // `merged_ticks` of the timer's later ticks were dropped: they fell due
  // while the loop was late, and it fires a late timer once.
  virtual void TimerFired(const Timer& timer, std::int64_t due_micros, std::int64_t merged_ticks) = 0;
  // At `micros`, the event's instant of game time. `form` and (x, y) are
  // where the event is delivered: while a button holds the capture, the
  // capturing form and the point in its own client coordinates, whichever
  // window the event was reported on.
  virtual void MouseDispatched(const Form& form, MouseAction action, double x, double y,
                               std::int64_t micros) = 0;
  virtual void FrameClosing(const Form& form, std::int64_t micros) = 0;
  virtual void InputHandled(bool instant_read) = 0;
  virtual void KeySeen(int virtual_key, bool down) = 0;
  // At `micros`, an instant no event or tick will come before.
  virtual void Idle(std::int64_t micros) = 0;
  virtual void Pausing() = 0;
  virtual void Ending() = 0;
};
