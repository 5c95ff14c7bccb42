// HeadlessBackend: the window system with no windows, on a virtual clock.
//
// Tests and the simulator drive it: they set key states, send mouse events
// through the same dispatch as real ones, and advance the clock by exact
// amounts; timers fire at their exact due instants, in order. Snapshot()
// writes a form as a player would see it. The answer to "is another copy
// running?" is whatever the test sets, so tests can run in parallel.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/Backend.h"
#include "platform/FormPainter.h"
#include "platform/ScriptDriver.h"

class Timer;
class WindowSystem;

class HeadlessBackend : public Backend, public ScriptDriver {
 public:
  explicit HeadlessBackend(std::string program_folder = ".");

  GameClock& Clock() override { return clock_; }
  std::int64_t NowMicros() const override { return clock_.NowMicros(); }
  bool KeyDown(int virtual_key) const override { return keys_down_.contains(virtual_key); }
  std::string ProgramFolder() const override { return program_folder_; }
  bool OtherCopyRunning() override { return other_copy_running_; }
  void FormShown(Form&) override {}
  void FormShownAgain(Form&) override {}
  void FormHidden(Form&) override {}
  void FormDestroyed(Form&) override {}
  void RefreshNow(Form&) override { ++refreshes_; }
  void Quit() override { quit_ = true; }

  void SetKey(int virtual_key, bool down) override;
  void SetOtherCopyRunning(bool running) { other_copy_running_ = running; }
  bool QuitRequested() const { return quit_; }
  int Refreshes() const { return refreshes_; }

  // Advances the clock to `end_micros`, firing every timer due up to and
  // including that instant, each at its own due instant. While the game is
  // paused the clock stands: time passes for the player, not for the game.
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override;
  void AdvanceBy(WindowSystem& windows, std::int64_t micros) { AdvanceTo(windows, NowMicros() + micros); }
  // Moves the clock to the next due timer, if it is due by `limit_micros`,
  // and fires it. Returns the timer that fired (compare only), or nullptr.
  const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) override;

  // The form as a player sees it.
  void Paint(const Form& form, Picture& out) { painter_.Paint(form, out); }
  bool Snapshot(const Form& form, const std::string& png_path);

 private:
  std::string program_folder_;
  GameClock clock_{GameClock::Source::kVirtual};
  std::set<int> keys_down_;
  bool other_copy_running_ = false;
  bool quit_ = false;
  int refreshes_ = 0;
  FormPainter painter_;
};
