// BusyRun: the whole program played on a loop that wakes late and runs slow
// handlers, as a busy machine's does, with its run recorded; for the tests of
// the recorder, whose replays must run in the simulator with no drift.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/BuildVersion.h"
#include "game/HeadlessGame.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"
#include "replay/Recorder.h"

// A backend on a wall clock that the test moves: the loop wakes late, and
// handlers take time. Game time is the wall's less the time spent paused.
// The player has moved the shop's window away from its place.
class WallClockBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  std::int64_t NowMicros() const override { return wall - stood; }
  std::optional<DesktopPoint> ClientPlace(const Form& form) const override {
    if (form.Name() == "Form9") return DesktopPoint{600, 20};
    return std::nullopt;
  }
  std::int64_t wall = 0;
  std::int64_t stood = 0;  // wall time spent paused
};

// What the player does at a moment of game time; `between` waits for a
// moment between two timers due at the same instant.
struct Act {
  std::int64_t at;
  std::function<void()> act;
  bool between = false;
};

// A run of the whole program on a late, busy loop, recorded.
class BusyRun : public BasicHeadlessGame<WallClockBackend> {
 public:
  explicit BusyRun(std::uint32_t seed) : seed_(seed) {
    windows.SetJournal(&recorder);
    // Every handler takes 0.1 to 1.6 ms; now and then one takes 40 ms, and
    // the ticks that fell due meanwhile are merged.
    // The delays depend on the instant of game time alone, so a run with a
    // pause meets the same ones.
    windows.SetHandlerObserver([this](const Form&, const std::string& handler) {
      const std::uint32_t draw = Draw(windows.NowMicros() + static_cast<std::int64_t>(handler.size()));
      backend.wall += 100 + draw % 1500;
      if (draw % 150 == 0) backend.wall += 40000;
    });
  }
  ~BusyRun() {
    windows.SetHandlerObserver(nullptr);
    windows.SetJournal(nullptr);
  }

  // The middle of a control, in its form's client coordinates.
  std::pair<double, double> Middle(const std::string& form, const std::string& control) {
    const Control* found = windows.FindSlot(form)->GetForm()->FindControl(control);
    return {found->Left() + found->Width() / 2, found->Top() + found->Height() / 2};
  }
  void Mouse(const std::string& form, MouseAction action, double x, double y) {
    if (Form* target = windows.FindSlot(form)->GetForm())
      windows.DispatchMouse(*target, action, action == MouseAction::Move ? 0 : 1, x, y);
  }
  void Click(const std::string& form, const std::string& control) {
    if (!windows.FindSlot(form)->GetForm()) return;
    const auto [x, y] = Middle(form, control);
    Mouse(form, MouseAction::Move, x, y);
    Mouse(form, MouseAction::Down, x, y);
    Mouse(form, MouseAction::Up, x, y);
  }

  // Someone at the game: acts whenever game time reaches their next moment.
  class Player {
   public:
    virtual ~Player() = default;
    // INT64_MAX when they are done.
    virtual std::int64_t NextMoment() const = 0;
    // Whether they wait for a moment between two timers due at one instant.
    virtual bool Between() const { return false; }
    virtual void Act() = 0;
  };

  // Plays until the program ends or the wall clock reaches `end`, as a real
  // loop does: fire what is due, one timer at a time, handling the inputs
  // that came meanwhile (so an input may fall between two timers due at the
  // same instant); sleep until the next timer (waking up to 4 ms late), the
  // next input or a second later.
  void Play(Player& player, std::int64_t end) {
    windows.Begin([this] { game.Start(); });
    // The inputs that came by now; those that come while their handlers run
    // wait for the loop's next turn.
    const auto inputs_that_came = [&] {
      const bool between = windows.NextDueMicros() <= windows.NowMicros();
      const std::int64_t now = backend.NowMicros();
      while (player.NextMoment() <= now && !windows.Ended() && (between || !player.Between())) player.Act();
    };
    while (!windows.Ended() && backend.wall < end) {
      while (windows.FireNextDueTimer()) inputs_that_came();
      const std::int64_t due = windows.NextDueMicros();
      std::int64_t wake = std::min({due, end, backend.NowMicros() + 1000000});
      std::int64_t late = Draw(wake) % 4000;
      if (!player.Between() && player.NextMoment() < wake + late) wake = player.NextMoment(), late = 0;
      windows.Idle();
      backend.wall = std::max(backend.wall, wake + late + backend.stood);
      inputs_that_came();
    }
    if (!windows.Ended()) windows.End();
  }

  // The same with inputs at fixed moments of game time.
  void Play(std::vector<Act> acts, std::int64_t end) {
    class Scripted : public Player {
     public:
      explicit Scripted(std::vector<::Act> acts) : acts_(std::move(acts)) {}
      std::int64_t NextMoment() const override { return next_ < acts_.size() ? acts_[next_].at : INT64_MAX; }
      bool Between() const override { return next_ < acts_.size() && acts_[next_].between; }
      void Act() override { acts_[next_++].act(); }

     private:
      std::vector<::Act> acts_;
      std::size_t next_ = 0;
    } scripted(std::move(acts));
    Play(scripted, end);
  }

  std::string replay;
  Recorder recorder{game, [this](std::string_view text) {
                      replay += text;
                      return true;
                    },
                    BuildVersion(), "2026-12-13T12:00:00Z"};

  // A number drawn for an instant of game time.
  std::uint32_t Draw(std::int64_t micros) const {
    std::uint64_t x = static_cast<std::uint64_t>(micros) * 0x9E3779B97F4A7C15ull ^ seed_;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(x >> 32);
  }

 private:
  std::uint32_t seed_;
};

