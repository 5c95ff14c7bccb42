/*
 * Runs the program's UI: the clock that handlers see, timer firing, mouse dispatch with button
 * capture, key commands, and pausing behind a notice. Every handler goes through RunHandlerAt,
 * which fixes one instant for the outermost handler so that every NowMicros inside it reads the
 * same time, and clears the graveyard of unloaded forms only when no handler is running. Slots and
 * timers are held by raw pointer, added and removed by their own constructors and destructors. A
 * journal, when set, is told of each step as it happens.
 */
#include "platform/WindowSystem.h"

#include <algorithm>
#include <limits>

#include "platform/DispatchJournal.h"
#include "platform/Form.h"
#include "platform/FormSlot.h"
#include "platform/Timer.h"

WindowSystem::WindowSystem(Backend& backend) : backend_(backend) {}

// Buried forms are destroyed here, while the rest of the window system is still whole.
WindowSystem::~WindowSystem() { graveyard_.clear(); }

std::int64_t WindowSystem::NowMicros() const {
  // Outside a handler the time is an arrival estimate; inside one, every read returns the
  // handler's fixed instant, and instant_read_ records that the handler looked at the clock.
  if (handler_depth_ == 0) return ArrivalMicros();
  instant_read_ = true;
  return event_micros_;
}

std::int64_t WindowSystem::ArrivalMicros() const {
  const std::int64_t next_due = NextDueMicros();
  // The instant never goes below the latest one already used, and stays below the next timer due,
  // so input is never stamped at or after a timer that has not fired yet. Example: backend 1000,
  // next due 900, latest 500 gives max(500, min(1000, 899)) = 899.
  return std::max(latest_micros_, std::min(backend_.NowMicros(), next_due - 1));
}

std::int16_t WindowSystem::GetAsyncKeyState(int virtual_key) const {
  // A key bound to a key command always reads as up here, and the journal sees only unbound keys.
  for (const KeyCommand& command : key_commands_)
    if (command.key == virtual_key) return 0;
  const bool down = backend_.KeyDown(virtual_key);
  if (journal_) journal_->KeySeen(virtual_key, down);
  // A pressed key reads as the top bit set, -32768.
  return down ? std::numeric_limits<std::int16_t>::min() : std::int16_t{0};
}

void WindowSystem::Begin(const std::function<void()>& start) {
  const std::int64_t at = NowMicros();
  if (journal_) journal_->Starting(at);
  RunHandlerAt(at, start);
}

void WindowSystem::End() {
  if (ended_) return;
  ended_ = true;
  if (journal_) journal_->Ending();
  // Timers are switched off directly, with no rescheduling, and SetEnabled refuses to switch them
  // on after this.
  for (Timer* timer : timers_) timer->enabled_ = false;
  capture_ = {};
  backend_.Quit();
}

FormSlotBase* WindowSystem::FindSlot(const std::string& name) const {
  for (FormSlotBase* slot : slots_)
    if (slot->Name() == name) return slot;
  return nullptr;
}

void WindowSystem::AddSlot(FormSlotBase& slot) { slots_.push_back(&slot); }
void WindowSystem::RemoveSlot(FormSlotBase& slot) { std::erase(slots_, &slot); }
void WindowSystem::AddTimer(Timer& timer) { timers_.push_back(&timer); }
void WindowSystem::RemoveTimer(Timer& timer) { std::erase(timers_, &timer); }

void WindowSystem::FormUnloading(Form& form) {
  form.alive_ = false;
  form.visible_ = false;
  for (Timer* timer : form.timers_) timer->enabled_ = false;
  if (capture_.form == &form) capture_ = {};
  backend_.FormDestroyed(form);
}

void WindowSystem::Bury(std::unique_ptr<Form> form) {
  graveyard_.push_back(std::move(form));
  // A form buried during a handler lives until the outermost handler returns, because code further
  // up the stack may still use it.
  if (handler_depth_ == 0) graveyard_.clear();
}

void WindowSystem::RunHandler(const std::function<void()>& handler) { RunHandlerAt(NowMicros(), handler); }

void WindowSystem::RunHandlerAt(std::int64_t micros, const std::function<void()>& handler) {
  // Only the outermost handler sets the instant; nested handlers share it. latest_micros_ is the
  // high-water mark that ArrivalMicros never goes below.
  if (handler_depth_ == 0) {
    event_micros_ = micros;
    instant_read_ = false;
    latest_micros_ = std::max(latest_micros_, micros);
  }
  ++handler_depth_;
  handler();
  --handler_depth_;
  if (handler_depth_ == 0) graveyard_.clear();
}

std::int64_t WindowSystem::NextDueMicros() const {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (const Timer* timer : timers_)
    if (timer->enabled_ && timer->interval_ms_ > 0) next = std::min(next, timer->due_micros_);
  return next;
}

const Timer* WindowSystem::FireNextDueTimer() {
  if (ended_) return nullptr;
  const std::int64_t now = backend_.NowMicros();
  Timer* next = nullptr;
  for (Timer* timer : timers_) {
    if (!timer->enabled_ || timer->interval_ms_ <= 0 || timer->due_micros_ > now) continue;
    // The earliest due timer wins; on a tie the one created first.
    if (!next || timer->due_micros_ < next->due_micros_ ||
        (timer->due_micros_ == next->due_micros_ && timer->creation_order_ < next->creation_order_))
      next = timer;
  }
  if (!next) return nullptr;

  const std::int64_t due = next->due_micros_;
  // The handler runs at the instant the timer was due, not the later instant it was noticed, so
  // ticks stay on the timer's grid.
  RunHandlerAt(due, [this, next, now, due] {
    // Read before the handler, so a SetEnabled or SetInterval inside it is noticed and its new
    // schedule kept.
    const std::uint64_t schedule = next->schedule_count_;
    if (journal_) journal_->TimerFiring(due);
    Observe(next->Owner(), next->Name() + "_Timer");
    if (next->Tick) next->Tick();
    // Unless the handler restarted or stopped the count, the timer keeps its
    // phase and skips whatever ticks fell due while handlers ran.
    std::int64_t merged = 0;
    if (next->enabled_ && next->schedule_count_ == schedule) {
      const std::int64_t period = next->PeriodMicros();
      const std::int64_t later = std::max(now, backend_.NowMicros());
      // Example: due 1000, period 100, later 1350: 1100 <= 1350, so merged = (1350 - 1000 - 100) /
      // 100 + 1 = 3 ticks skipped, and the next tick is due at 1000 + 4 * 100 = 1400. With later
      // 1050, merged is 0 and the next is due at 1100.
      if (due + period <= later) merged = (later - due - period) / period + 1;
      next->due_micros_ = due + (merged + 1) * period;
    }
    if (journal_) journal_->TimerFired(*next, due, merged);
  });
  return next;
}

bool WindowSystem::SkipTicks(const Timer& timer, std::int64_t ticks) {
  for (Timer* running : timers_)
    if (running == &timer && running->enabled_ && running->interval_ms_ > 0 && ticks >= 0) {
      const std::int64_t period = running->PeriodMicros();
      // Refuses a skip that would push the due time past the largest int64; negative counts,
      // timers that are off and timers not registered are refused too.
      if (ticks > (std::numeric_limits<std::int64_t>::max() - running->due_micros_) / period) return false;
      running->due_micros_ += ticks * period;
      return true;
    }
  return false;
}

void WindowSystem::FireDueTimers() {
  // Each timer due now fires once; a timer that becomes due again because
  // handlers ran long waits for the next call.
  std::vector<const Timer*> fired;
  while (const Timer* timer = FireNextDueTimer()) {
    // Stops once a timer comes round a second time, so a handler that runs longer than its period
    // cannot keep one call looping; any other timer still due waits for the next call too.
    if (std::find(fired.begin(), fired.end(), timer) != fired.end()) break;
    fired.push_back(timer);
  }
}

void WindowSystem::Idle() {
  // Moves the high-water mark forward only when no handler runs and the clock is not paused.
  if (ended_ || handler_depth_ > 0 || Paused()) return;
  const std::int64_t at = ArrivalMicros();
  latest_micros_ = std::max(latest_micros_, at);
  if (journal_) journal_->Idle(at);
}

Control* WindowSystem::ControlAt(const Form& form, double x, double y) const {
  // The first visible control in the form's order that contains the point wins; null means the
  // form itself.
  for (Control* control : form.controls_)
    if (control->Visible() && control->Contains(x, y)) return control;
  return nullptr;
}

void WindowSystem::Deliver(Form& form, Control* target, MouseAction action, int button, double x,
                           double y) {
  // Checked again because an earlier handler in the same dispatch may have unloaded the form.
  if (!form.alive_) return;
  if (target) {
    if (!target->Visible()) return;
    // The point is made relative to the control's top-left corner.
    const MouseEvent event{button, 0, x - target->Left(), y - target->Top()};
    const auto& handler = action == MouseAction::Move   ? target->MouseMove
                          : action == MouseAction::Down ? target->MouseDown
                                                        : target->MouseUp;
    // A control without this handler swallows the event; it is not passed on to the form.
    if (handler) {
      Observe(form, target->Name() + (action == MouseAction::Move   ? "_MouseMove"
                                      : action == MouseAction::Down ? "_MouseDown"
                                                                    : "_MouseUp"));
      handler(event);
    }
    return;
  }
  const MouseEvent event{button, 0, x, y};
  Observe(form, action == MouseAction::Move   ? "Form_MouseMove"
                : action == MouseAction::Down ? "Form_MouseDown"
                                              : "Form_MouseUp");
  switch (action) {
    case MouseAction::Move: form.Form_MouseMove(event); break;
    case MouseAction::Down: form.Form_MouseDown(event); break;
    case MouseAction::Up: form.Form_MouseUp(event); break;
  }
}

DesktopPoint WindowSystem::ClientOrigin(const Form& form) const {
  if (const std::optional<DesktopPoint> place = backend_.ClientPlace(form)) return *place;
  // Without a place from the backend, the layout's position is used, 0 where unset.
  return {static_cast<double>(form.Layout().left.value_or(0)), static_cast<double>(form.Layout().top.value_or(0))};
}

void WindowSystem::DispatchMouse(Form& form, MouseAction action, int button, double x, double y) {
  if (ended_ || !form.alive_ || !form.visible_) return;
  if (Paused()) {
    // While paused, only releases of buttons held by the capture on this form are kept; SetPaused
    // replays them when play resumes, so the capture still ends.
    if (action == MouseAction::Up && (capture_.buttons & button) && capture_.form == &form)
      releases_while_paused_.push_back({button, x, y});
    return;
  }
  // While a button holds the capture, the event belongs to the capturing
  // form, at the point as it sees it through the two windows' places; a
  // release whose press this program never saw stays where it was reported.
  const bool captured = capture_.buttons != 0 && capture_.form != nullptr &&
                        (action != MouseAction::Up || (capture_.buttons & button) != 0);
  Form& target_form = captured ? *capture_.form : form;
  double target_x = x, target_y = y;
  if (&target_form != &form) {
    const DesktopPoint from = ClientOrigin(form), to = ClientOrigin(target_form);
    // Example: this form's client at (100, 50), the capturing form's at (300, 20), point (10, 10)
    // becomes (10 + 100 - 300, 10 + 50 - 20) = (-190, 40).
    target_x += from.x - to.x;
    target_y += from.y - to.y;
  }
  const std::int64_t at = NowMicros();
  if (journal_) journal_->MouseDispatched(target_form, action, target_x, target_y, at);
  RunHandlerAt(at, [&] {
    switch (action) {
      case MouseAction::Move:
        // Without capture, the hit test uses this form and the point as reported.
        Deliver(target_form, captured ? capture_.control : ControlAt(form, x, y), action, 0, target_x, target_y);
        break;
      case MouseAction::Down:
        // The first button starts a capture on the control under the point; later buttons join
        // that capture.
        if (!captured) capture_ = {&form, ControlAt(form, x, y), 0};
        capture_.buttons |= button;
        Deliver(*capture_.form, capture_.control, action, button, target_x, target_y);
        break;
      case MouseAction::Up: {
        if (!captured) {
          Deliver(form, ControlAt(form, x, y), action, button, x, y);
          break;
        }
        // Copied first, because the handler may change capture_.
        const Capture held = capture_;
        capture_.buttons &= ~button;
        if (capture_.buttons == 0) capture_ = {};
        Deliver(*held.form, held.control, action, button, target_x, target_y);
        // Judged where the capturing form sees the point, whichever window
        // the release was reported on.
        const bool same_place = ControlAt(*held.form, target_x, target_y) == held.control;
        // A click needs the last button released, no other button left in the capture, the release
        // over the pressed control and the form still loaded. Pressing and releasing the left
        // button on one control clicks; dragging off it does not.
        if (capture_.buttons == 0 && (held.buttons & ~button) == 0 && same_place && held.form->alive_) {
          if (held.control) {
            if (held.control->Visible() && held.control->Click) {
              Observe(*held.form, held.control->Name() + "_Click");
              held.control->Click();
            }
          } else {
            Observe(*held.form, "Form_Click");
            held.form->Form_Click();
          }
        }
        break;
      }
    }
  });
  // The journal learns whether the handler read the clock.
  if (journal_) journal_->InputHandled(instant_read_);
}

void WindowSystem::DispatchFrameClose(Form& form) {
  // A hidden window has no frame to close (a close may still be queued for
  // a window that a handler has just hidden).
  if (ended_ || !form.alive_ || !form.visible_) return;
  const std::int64_t at = NowMicros();
  if (journal_) journal_->FrameClosing(form, at);
  RunHandlerAt(at, [this, &form] {
    Observe(form, "FrameClosed");
    form.FrameClosed();
  });
  if (journal_) journal_->InputHandled(instant_read_);
}

void WindowSystem::DispatchKeyPress(int virtual_key) {
  // While a notice is shown, no key command runs at all; while paused, only those marked
  // kAnswered.
  if (ended_ || !notice_.empty()) return;
  const bool paused = Paused();
  for (const KeyCommand& command : key_commands_)
    if (command.key == virtual_key && command.run && (!paused || command.while_paused == WhilePaused::kAnswered))
      command.run();
}

void WindowSystem::SetKeyCommand(int virtual_key, std::function<void()> command, WhilePaused while_paused) {
  // A key has at most one command: setting it replaces the earlier one.
  std::erase_if(key_commands_, [&](const KeyCommand& entry) { return entry.key == virtual_key; });
  key_commands_.push_back({virtual_key, std::move(command), while_paused});
}

void WindowSystem::ShowNotice(std::string text) {
  if (ended_) return;
  notice_ = std::move(text);
  // SetPaused(false) refuses while notice_ is not empty, so the game stays paused behind the
  // notice.
  SetPaused(true);
  for (FormSlotBase* slot : slots_)
    if (Form* form = slot->GetForm()) form->Invalidate();
}

void WindowSystem::SetPaused(bool paused) {
  if (ended_ || paused == Paused() || (!paused && !notice_.empty())) return;
  if (paused) {
    if (journal_) journal_->Pausing();
    backend_.Clock().Pause();
  } else {
    backend_.Clock().Resume();
  }
  // Every window is painted again, with the veil or without it.
  for (FormSlotBase* slot : slots_)
    if (Form* form = slot->GetForm()) form->Invalidate();
  if (paused) return;
  // The list is moved out and emptied before replaying. Each release goes to the capturing form
  // only while that button still holds the capture.
  const std::vector<Release> releases = std::move(releases_while_paused_);
  releases_while_paused_.clear();
  for (const Release& release : releases)
    if (capture_.form && (capture_.buttons & release.button))
      DispatchMouse(*capture_.form, MouseAction::Up, release.button, release.x, release.y);
}
