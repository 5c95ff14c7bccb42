// EventLoopWaker: wakes a backend's event loop from any thread.
//
// A backend whose loop sleeps until its next event owns one and hands it out
// (Backend::VideoWaker); every video surface keeps it and wakes the loop when
// a frame arrives from a decoding thread. The owner disconnects it before it
// goes: a surface that outlives the backend then wakes nothing, and a wake
// that is under way finishes before Disconnect() returns.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

class EventLoopWaker {
 public:
  explicit EventLoopWaker(std::function<void()> wake) : wake_(std::move(wake)) {}

  void Wake() const {
    std::lock_guard lock(mutex_);
    if (wake_) wake_();
  }

  void Disconnect() {
    std::lock_guard lock(mutex_);
    wake_ = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::function<void()> wake_;
};
