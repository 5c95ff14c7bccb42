// Scenario: the game in the headless simulator, driven by script lines.
//
// Each test runs the real screens on the simulator's virtual clock. Run()
// takes one or more script lines and fails the test on a line the simulator
// cannot run; the accessors reach the screens and the recorded media calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Form5.h"
#include "game/Game.h"
#include "screens/Form1.h"
#include "screens/Form10.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form9.h"
#include "tools/sim/Simulator.h"

class Scenario {
 public:
  Scenario() : sim_(out_, false) {}

  void Run(std::string_view script) {
    std::ostringstream errors;
    ASSERT_EQ(sim_.RunScript(script, errors), 0) << errors.str();
  }

  Game& game() { return sim_.game(); }
  sim::Simulator& sim() { return sim_; }
  double Field(std::string_view name) const { return sim_.Field(name); }
  double NowMs() const { return sim_.NowMs(); }

  // The media calls since the last call to Media().
  std::vector<std::string> Media() { return sim_.TakeMedia(); }

  // "unloaded", "hidden" or "visible": where a screen stands.
  static std::string StateOf(const FormSlotBase& slot) {
    return !slot.Loaded() ? "unloaded" : slot.Visible() ? "visible" : "hidden";
  }

  // Steps the virtual clock until the timer has fired `count` more times.
  void Ticks(std::string_view timer, long long count) {
    Run(std::string("ticks ") + std::string(timer) + " " + std::to_string(count));
  }

  // Opens the shop as the player does: E held over one input tick.
  void PressE() { Run("key down E\nwait 20\nkey up E"); }

 private:
  std::ostringstream out_;
  sim::Simulator sim_;
};

// Whether two boxes show the same picture, pixel for pixel (a button and the
// store it starts from may hold two copies of one picture).
inline bool SamePicture(const PictureBox& a, const PictureBox& b) {
  const Picture* pa = a.GetPicture();
  const Picture* pb = b.GetPicture();
  if (!pa || !pb) return pa == pb;
  return pa->width == pb->width && pa->height == pb->height && pa->pixels == pb->pixels;
}

inline bool Contains(const std::vector<std::string>& calls, std::string_view call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

inline long Count(const std::vector<std::string>& calls, std::string_view call) {
  return std::count(calls.begin(), calls.end(), call);
}
