#pragma once

#include <any>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Entity.h"

namespace tr {

class Component;
class RoutineScheduler;
struct Time;

// Shared state of one started routine: whether it has ended and the last value it
// produced with co_yield. Outlives the coroutine frame.
struct RoutineState {
  bool done = false;
  std::any last_value;
  std::vector<std::coroutine_handle<>> waiters;  // routines awaiting this one
};

// A started routine, as start_routine hands it back: lets a caller see whether it has
// ended, read its last value, or co_await it from another routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

  [[nodiscard]] bool valid() const { return state_ != nullptr; }
  [[nodiscard]] bool done() const { return state_ == nullptr || state_->done; }
  [[nodiscard]] const std::any& last_value() const;
  [[nodiscard]] const std::shared_ptr<RoutineState>& state() const { return state_; }

 private:
  std::shared_ptr<RoutineState> state_;
};

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { NextFrame, ScaledSeconds, RealSeconds, Routine };
  Kind kind = Kind::NextFrame;
  double wake_at = 0.0;           // clock value (scaled or real) at which it may go on
  std::uint64_t since_frame = 0;  // never resumes in the frame it suspended in
  std::shared_ptr<RoutineState> other;
};

// Return type of a delayed routine (a C++20 coroutine). A routine does nothing until
// it is started with Component::start_routine (or awaited from another routine).
//
//   Routine Splash::wait_routine() {
//     co_await wait_seconds(2.0);
//     loading = true;
//   }
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    const Component* owner = nullptr;
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    RoutineWait wait;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // co_yield hands a value to whoever awaits this routine and waits for the next frame.
    template <class T>
    std::suspend_always yield_value(T&& value) {
      state->last_value = std::forward<T>(value);
      set_next_frame_wait();
      return {};
    }
    void set_next_frame_wait();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine frame over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine starts it (owned like the awaiting one) and resumes the awaiting
  // routine when it ends, with the last value it produced.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

struct Routine::ChildAwaiter {
  Routine child;
  std::shared_ptr<RoutineState> state;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  std::any await_resume() const { return state != nullptr ? state->last_value : std::any(); }
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), nullptr}; }

// Awaitables usable inside a routine.
struct WaitAwaiter {
  RoutineWait::Kind kind;
  double seconds;
  std::shared_ptr<RoutineState> other;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle handle);
  std::any await_resume() const { return other != nullptr ? other->last_value : std::any(); }
};

// Waits this many seconds of scaled game time (held while the time scale is 0).
inline WaitAwaiter wait_seconds(double seconds) { return {RoutineWait::Kind::ScaledSeconds, seconds, nullptr}; }
// Waits this many seconds of real (unscaled) time.
inline WaitAwaiter wait_real_seconds(double seconds) { return {RoutineWait::Kind::RealSeconds, seconds, nullptr}; }
// Waits until the next frame.
inline WaitAwaiter next_frame() { return {RoutineWait::Kind::NextFrame, 0.0, nullptr}; }
// Waits until an already started routine ends; hands back its last value.
inline WaitAwaiter wait_for(const RoutineHandle& other) { return {RoutineWait::Kind::Routine, 0.0, other.state()}; }

// Runs the routines of one runtime. Routines are resumed once per frame, after the
// frame calls; a routine whose owner has been destroyed is dropped without resuming.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle start(Routine routine, const Component* owner);
  // Starts `child` for the routine `parent` (same owner) and makes `parent` wait for it.
  // False when the child ended at once, so the parent goes on without suspending.
  bool start_child(Routine child, Routine::Handle parent, std::shared_ptr<RoutineState>& child_state);
  void resume_due();
  // Drops every routine whose owner has been destroyed.
  void drop_orphans();
  void clear();
  [[nodiscard]] std::size_t running() const;
  [[nodiscard]] const Time& time() const { return time_; }

 private:
  struct Entry {
    Routine::Handle handle;
    std::shared_ptr<RoutineState> state;
    const Component* owner = nullptr;
    std::weak_ptr<const Entity> owner_alive;
  };
  void run(Entry& entry);
  void finish(Entry& entry);
  [[nodiscard]] bool due(const Entry& entry) const;
  [[nodiscard]] static bool owner_alive(const Entry& entry);

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace tr
