/*
 * Drives the virtual clock from the window system's timer queue. Step moves the clock to the
 * earliest due instant and fires that one timer. AdvanceTo repeats Step and then moves to the end.
 * Snapshot paints a form and writes it as a PNG.
 */
#include "platform/HeadlessBackend.h"

#include "platform/PngFile.h"
#include "platform/WindowSystem.h"

HeadlessBackend::HeadlessBackend(std::string program_folder) : program_folder_(std::move(program_folder)) {}

void HeadlessBackend::SetKey(int virtual_key, bool down) {
  if (down)
    keys_down_.insert(virtual_key);
  else
    keys_down_.erase(virtual_key);
}

const Timer* HeadlessBackend::Step(WindowSystem& windows, std::int64_t limit_micros) {
  if (windows.Ended()) return nullptr;
  const std::int64_t due = windows.NextDueMicros();
  if (due > limit_micros) return nullptr;
  // MoveTo does nothing while the clock is paused or when `due` is not later than now.
  clock_.MoveTo(due);
  return windows.FireNextDueTimer();
}

void HeadlessBackend::AdvanceTo(WindowSystem& windows, std::int64_t end_micros) {
  while (Step(windows, end_micros)) {
  }
  clock_.MoveTo(end_micros);
}

bool HeadlessBackend::Snapshot(const Form& form, const std::string& png_path) {
  Picture picture;
  painter_.Paint(form, picture);
  return WritePng(picture, png_path);
}
