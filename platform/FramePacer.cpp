/*
 * Wraps the headless backend's stepping. Before game time moves to a timer's due instant, or to
 * the end of an advance, every frame due earlier is handed to the callback, in order.
 */
#include "platform/FramePacer.h"

#include <utility>

#include "platform/WindowSystem.h"

FramePacer::FramePacer(HeadlessBackend& backend, int rate, std::int64_t frames, FrameTaker frame)
    : backend_(backend), rate_(rate), frames_(frames), frame_(std::move(frame)) {}

const Timer* FramePacer::Step(WindowSystem& windows, std::int64_t limit_micros) {
  if (windows.Ended()) return nullptr;
  const std::int64_t due = windows.NextDueMicros();
  if (due > limit_micros) return nullptr;
  TakeFramesBefore(due);
  return backend_.Step(windows, limit_micros);
}

void FramePacer::AdvanceTo(WindowSystem& windows, std::int64_t end_micros) {
  while (Step(windows, end_micros)) {
  }
  TakeFramesBefore(end_micros);
  backend_.AdvanceTo(windows, end_micros);
}

void FramePacer::TakeFramesBefore(std::int64_t micros) {
  // Strict less-than: a frame due exactly at `due` waits until that timer has fired.
  while (next_ < frames_ && FrameMicros(next_) < micros) {
    frame_(next_, FrameMicros(next_));
    ++next_;
  }
}
