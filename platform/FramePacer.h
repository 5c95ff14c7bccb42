// FramePacer: a script drives the headless game while pictures are taken at
// a constant rate of game time.
//
// It is the headless backend's ScriptDriver with one addition: frame k is
// due at instant k * 1000000 / rate microseconds, and is handed to the
// callback once the state at that instant is final, that is just before game
// time moves past it (every timer due at or before it has fired, and every
// event the script placed at it has run), or at Finish(). So a picture is the
// game as a snapshot taken at that instant shows it, and no frame is skipped
// however far one step of the script moves.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/HeadlessBackend.h"
#include "platform/ScriptDriver.h"

class FramePacer : public ScriptDriver {
 public:
  // `frame(k, micros)` takes frame k, due at `micros`; frames stop at `frames`.
  using FrameTaker = std::function<void(std::int64_t k, std::int64_t micros)>;

  FramePacer(HeadlessBackend& backend, int rate, std::int64_t frames, FrameTaker frame);

  void SetKey(int virtual_key, bool down) override { backend_.SetKey(virtual_key, down); }
  const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) override;
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override;

  // The instant frame k is due at.
  std::int64_t FrameMicros(std::int64_t k) const { return k * 1000000 / rate_; }
  // Takes every frame not taken yet: the game's state now is final for them.
  void Finish() { TakeFramesBefore(INT64_MAX); }

 private:
  // Takes the frames due before `micros`.
  void TakeFramesBefore(std::int64_t micros);

  HeadlessBackend& backend_;
  const int rate_;
  const std::int64_t frames_;
  const FrameTaker frame_;
  std::int64_t next_ = 0;  // the next frame to take
};
