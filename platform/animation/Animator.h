#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Reflection.h"

namespace tr {

// Plays animation clips on its object's tree through a small state machine: each
// state has a clip, bool parameters drive the transitions between states (see
// AnimatorTransition), and play() jumps to a state directly. The animation system
// advances it once a frame in scaled time (time scale 0 holds it), or in real time
// with `unscaled_time`. A disabled animator holds its pose and resumes where it was
// when enabled again.
//
// A newly entered state starts its clip at 0. Each step applies the pose at the new
// time, then fires, in time order, every event whose time playback crossed: events in
// (previous time, new time], plus those at 0 on a state's first step; a looping clip
// that wraps fires the events up to its end and then those from its start. A
// non-looping clip stops at its end, so its last events fire exactly once, on the frame
// that reaches the end. When an event's handler changes the state, disables the
// animator or deactivates its object, the rest of that step is dropped.
//
// Scene files set `controller` (an AnimatorController asset) and/or `clip` (a clip
// played by a single state named "Default"), and `unscaled_time`.
class Animator final : public ComponentOf<Animator> {
 public:
  static void describe(Describe<Animator>& d);

  Animator() = default;
  Animator(const Animator& other) = default;
  Animator& operator=(const Animator&) = delete;
  ~Animator() override;

  // Set-up in code, in addition to the controller's states and transitions.
  void add_state(std::string name, AnimationClip* clip);
  void add_transition(AnimatorTransition transition);

  // Bool parameters; an unknown parameter reads false.
  void set_bool(std::string_view name, bool value);
  [[nodiscard]] bool get_bool(std::string_view name) const;
  void set_true(std::string parameter) { set_bool(parameter, true); }
  void set_false(std::string parameter) { set_bool(parameter, false); }

  // Enters `state` from its start (also when it is the current state). An unknown
  // state is logged and changes nothing (false).
  bool play(std::string state);
  // Name of the playing state; empty before the first step or play().
  [[nodiscard]] std::string current_state() const;
  // Seconds into the current state's clip (wrapped for a looping clip).
  [[nodiscard]] double state_time() const { return time_; }
  // The current clip does not loop and has played to its end.
  [[nodiscard]] bool finished() const;

  // One step of `seconds` (the animation system calls this each frame).
  void advance(double seconds);

  // Animators that are enabled on an active object (for the animation system).
  [[nodiscard]] static const std::vector<Animator*>& live_animators();

  Ref<AnimatorController> controller;
  Ref<AnimationClip> clip;
  bool unscaled_time = false;

  void on_enabled() override;
  void on_disabled() override;

 private:
  struct State {
    std::string name;
    Ref<AnimationClip> clip;
  };
  // Resolved targets of the current clip's tracks. Not copied with the component: a
  // copy resolves its own tree.
  struct Bindings {
    Bindings() = default;
    Bindings(const Bindings& /*other*/) {}
    Bindings& operator=(const Bindings&) = delete;
    std::vector<Ref<SceneObject>> targets;
    std::vector<bool> warned;
  };
  static constexpr std::size_t kNoState = static_cast<std::size_t>(-1);

  void build();
  [[nodiscard]] std::size_t find_state(std::string_view name) const;
  void enter(std::size_t state);
  void take_transition();
  // False when the step must stop (a track switched the animator's own object off).
  bool apply_pose(const AnimationClip& clip, double time);
  void warn_once(std::size_t track, const std::string& why);

  bool built_ = false;
  std::vector<State> states_;
  std::vector<AnimatorTransition> transitions_;
  std::map<std::string, bool, std::less<>> parameters_;
  std::string default_state_;
  std::size_t current_ = kNoState;
  double time_ = 0.0;
  bool fresh_ = true;          // entered, not stepped yet: events at 0 are due
  bool pose_due_ = true;       // entered, pose not shown yet
  std::uint64_t entries_ = 0;  // counts state entries, so a step sees a handler's play()
  Bindings bindings_;
};

}  // namespace tr
