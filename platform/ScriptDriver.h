// ScriptDriver: what a script (the simulator, a replay being watched) needs
// of a backend to drive the game: the keys it holds down and the game's time.
//
// The headless backend moves its virtual clock at once; a backend that shows
// a replay in real windows moves it at the pace of the wall clock. Either way
// every timer fires at its own due instant, in order, as the window system
// rules say; a script never depends on how busy the machine is.
#pragma once

#include <cstdint>

class Form;
class Timer;
class WindowSystem;

class ScriptDriver {
 public:
  virtual ~ScriptDriver() = default;

  // Holds the key with this virtual-key code ('A', 'D', 'Q', 'E') down or lets it go.
  virtual void SetKey(int virtual_key, bool down) = 0;
  // Moves game time to the next due timer, if it is due by `limit_micros`,
  // and fires it. Returns the timer that fired (compare only), or nullptr.
  virtual const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) = 0;
  // Moves game time to `end_micros`, firing every timer due up to and
  // including that instant, each at its own due instant.
  virtual void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) = 0;
  // The script's pointer is at client point (x, y) of `form`: a backend that
  // shows the replay draws it there.
  virtual void PointerAt(const Form& /*form*/, double /*x*/, double /*y*/) {}
  // A replay was checked whole and is about to run: by its waits it ends at
  // game instant `end_micros` (a backend that shows it tells the viewer).
  virtual void ReplayChecked(std::int64_t /*end_micros*/) {}
  // The game stands for good (see WindowSystem::ShowNotice): a backend that
  // shows it keeps showing it until the viewer closes one of its windows.
  virtual void Linger(WindowSystem& /*windows*/) {}
};
