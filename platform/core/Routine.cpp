/*
 * Runs coroutines against a frame clock. Starting one takes over its frame, runs it at once to its
 * first suspension or its end, and keeps an entry for it. Awaiting stores a wait in the promise,
 * which resume_due tests on each pass; a routine waiting for another is instead resumed by finish
 * when that one ends. Entries that are done or have lost their owner are destroyed only after the
 * walk, so indexes stay valid during it.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace tr {

namespace {
// A scaled wait of 2 s at 60 frames per second must end on frame 120 even though the
// summed frame durations fall a hair short of 2.0.
constexpr double kWaitTolerance = 1e-7;
}  // namespace

const std::any& RoutineHandle::last_value() const {
  static const std::any empty;
  return state_ != nullptr ? state_->last_value : empty;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    report_error("runtime", "a routine stopped on an error: ", e.what());
  } catch (...) {
    report_error("runtime", "a routine stopped on an unknown error");
  }
}

void Routine::promise_type::set_next_frame_wait() {
  wait = RoutineWait{};
  wait.kind = RoutineWait::Kind::NextFrame;
  wait.since_frame = scheduler != nullptr ? scheduler->time().frame_count : 0;
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // The frame held so far is freed first; exchange then empties the source, so only one Routine
    // destroys each frame.
    if (handle_) {
      handle_.destroy();
    }
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    handle_.destroy();
  }
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineScheduler* scheduler = parent.promise().scheduler;
  if (scheduler == nullptr || !child.valid()) {
    return false;
  }
  return scheduler->start_child(std::move(child), parent, state);
}

bool WaitAwaiter::await_suspend(Routine::Handle handle) {
  auto& promise = handle.promise();
  const Time& time = promise.scheduler->time();
  RoutineWait wait;
  wait.kind = kind;
  wait.since_frame = time.frame_count;
  switch (kind) {
    case RoutineWait::Kind::ScaledSeconds:
      wait.wake_at = time.time + seconds;
      break;
    case RoutineWait::Kind::RealSeconds:
      wait.wake_at = time.unscaled_time + seconds;
      break;
    case RoutineWait::Kind::Routine:
      // A routine that has ended will not pass through finish again, so waiting on it would last
      // forever; false lets the caller continue at once.
      if (other == nullptr || other->done) {
        return false;
      }
      wait.other = other;
      other->waiters.push_back(handle);
      break;
    case RoutineWait::Kind::NextFrame:
      break;
  }
  promise.wait = std::move(wait);
  return true;
}

RoutineScheduler::~RoutineScheduler() { clear(); }

RoutineHandle RoutineScheduler::start(Routine routine, const Component* owner) {
  if (!routine.valid()) {
    return {};
  }
  auto entry = std::make_unique<Entry>();
  entry->handle = routine.release();
  entry->owner = owner;
  if (owner != nullptr) {
    entry->owner_alive = owner->weak();
  }
  auto& promise = entry->handle.promise();
  promise.scheduler = this;
  promise.owner = owner;
  entry->state = promise.state;
  RoutineHandle handle(entry->state);
  Entry& ref = *entry;
  // The entry is stored before the first run because finish searches entries_ for waiters. The run
  // may start more routines and grow the vector, but ref stays valid since each Entry has its own
  // allocation.
  entries_.push_back(std::move(entry));
  run(ref);
  return handle;
}

// The child runs before the parent is registered as a waiter. If it ends in that first run, finish
// has nobody to wake, and false lets the parent go on in the same frame. The child shares the
// parent's owner, so losing it stops both.
bool RoutineScheduler::start_child(Routine child, Routine::Handle parent, std::shared_ptr<RoutineState>& child_state) {
  RoutineHandle handle = start(std::move(child), parent.promise().owner);
  child_state = handle.state();
  if (handle.done()) {
    return false;
  }
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::Routine;
  wait.since_frame = time_.frame_count;
  wait.other = child_state;
  child_state->waiters.push_back(parent);
  parent.promise().wait = std::move(wait);
  return true;
}

bool RoutineScheduler::owner_alive(const Entry& entry) {
  if (entry.owner == nullptr) {
    return true;
  }
  // Expiry is tested first, since the raw owner pointer may be followed only while the component
  // still exists.
  return !entry.owner_alive.expired() && !entry.owner->destroyed();
}

bool RoutineScheduler::due(const Entry& entry) const {
  const RoutineWait& wait = entry.handle.promise().wait;
  // A wait begun on frame 10 is first due on frame 11, so even a wait of zero seconds takes a
  // frame, and a routine that waits again is not resumed twice by one pass.
  if (wait.since_frame >= time_.frame_count) {
    return false;
  }
  switch (wait.kind) {
    case RoutineWait::Kind::NextFrame:
      return true;
    case RoutineWait::Kind::ScaledSeconds:
      return time_.time + kWaitTolerance >= wait.wake_at;
    case RoutineWait::Kind::RealSeconds:
      return time_.unscaled_time + kWaitTolerance >= wait.wake_at;
    case RoutineWait::Kind::Routine:
      // Resumed by the awaited routine when it ends.
      return false;
  }
  return false;
}

void RoutineScheduler::run(Entry& entry) {
  entry.handle.resume();
  if (entry.handle.done()) {
    finish(entry);
  }
}

void RoutineScheduler::finish(Entry& entry) {
  entry.state->done = true;
  // Wake the routines awaiting this one, in the order they started waiting.
  std::vector<std::coroutine_handle<>> waiters = std::move(entry.state->waiters);
  entry.state->waiters.clear();
  for (auto waiter : waiters) {
    // Waiters are bare handles whose frames may already have been destroyed with their entries, so
    // the address is matched against entries_ before anything is resumed.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e->handle && e->handle.address() == waiter.address(); });
    if (it != entries_.end() && !(*it)->state->done && owner_alive(**it)) {
      run(**it);
    }
  }
}

void RoutineScheduler::resume_due() {
  // Routines started during this pass already ran up to their first wait and are not
  // due before the next frame, so walking up to the growing size is safe.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = *entries_[i];
    if (entry.state->done) {
      continue;
    }
    if (!owner_alive(entry)) {
      continue;
    }
    if (due(entry)) {
      run(entry);
    }
  }
  drop_orphans();
}

void RoutineScheduler::drop_orphans() {
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& entry) {
    const bool drop = entry->state->done || !owner_alive(*entry);
    if (drop) {
      // Outside handles share this state and can outlive the entry; marking it done tells them the
      // routine is over, even when it was cut short.
      entry->state->done = true;
      entry->handle.destroy();
    }
    return drop;
  });
}

void RoutineScheduler::clear() {
  for (auto& entry : entries_) {
    entry->state->done = true;
    entry->handle.destroy();
  }
  entries_.clear();
}

std::size_t RoutineScheduler::running() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const auto& e) { return !e->state->done && owner_alive(*e); }));
}

}  // namespace tr
