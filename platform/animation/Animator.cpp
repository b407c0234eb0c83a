/*
 * Plays keyed clips through a state machine and keeps a shared list of enabled animators for the
 * animation system to walk. advance() drives everything: it merges controller, clip and coded
 * states once through build(), enters the first state, takes at most one transition, moves the
 * clock, applies the pose and then fires the events it crossed. Lifecycle calls and event handlers
 * run game code in the middle of a step and may call play(), so entries_ is compared around them
 * and the step ends if it changed. enter() only resets playback state and leaves pose and events
 * to advance().
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace {

// Shared by the animators of all runtimes; AnimationSystem picks out its own. The pointers are
// raw, so on_disabled() and the destructor both remove the animator.
std::vector<Animator*>& registry() {
  static std::vector<Animator*> live;
  return live;
}

// Playback times are compared at nanosecond grain: frame durations summed in binary
// land a hair off round times (30 frames of 1/60 s make 0.49999999999999994), and an
// event or a clip end at 0.5 s must count as reached on the 30th frame.
double grain(double t) { return std::round(t * 1e9) / 1e9; }

// A frame far longer than a looping clip runs through at most this many cycles' events.
constexpr int kMaxWrapsPerStep = 64;

Value to_value(const KeyValue& key) {
  return std::visit([](const auto& v) { return Value(v); }, key);
}

Component* component_named(SceneObject& object, std::string_view type) {
  for (const auto& c : object.components()) {
    if (!c->destroyed() && c->type().name() == type) {
      return c.get();
    }
  }
  return nullptr;
}

// Calls "Type.Handler" on the component of that type on `target`, the way a button
// binding does (kept here so that animation needs no widget library).
void call_handler(SceneObject& target, std::string_view handler, const HandlerArg& arg) {
  const auto dot = handler.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view type_name = handler.substr(0, dot);
    const std::string_view name = handler.substr(dot + 1);
    for (const auto& c : target.components()) {
      if (c->destroyed() || c->type().name() != type_name) {
        continue;
      }
      // A matching component without this handler does not end the search. Returning right after
      // the call means one component at most gets the event, and the loop never continues over a
      // component list the handler may have changed.
      if (const HandlerInfo* info = c->type().handler(name)) {
        info->invoke(*c, arg);
        return;
      }
    }
  }
  report_error_once("animation", "animation event ", handler, ": object ", target.name(), " has no such handler");
}

}  // namespace

void Animator::describe(Describe<Animator>& d) {
  d.name("Animator");
  d.field("controller", &Animator::controller);
  d.field("clip", &Animator::clip);
  d.field("unscaled_time", &Animator::unscaled_time);
  d.handler("play", &Animator::play);
  d.handler("set_true", &Animator::set_true);
  d.handler("set_false", &Animator::set_false);
}

Animator::~Animator() { std::erase(registry(), this); }

const std::vector<Animator*>& Animator::live_animators() { return registry(); }

void Animator::on_enabled() {
  auto& live = registry();
  // A second entry would make the animation system step this animator twice a frame.
  if (std::find(live.begin(), live.end(), this) == live.end()) {
    live.push_back(this);
  }
}

void Animator::on_disabled() { std::erase(registry(), this); }

// find_state() takes the first match, so a state added under a name that an earlier state has
// cannot be reached by name.
void Animator::add_state(std::string name, AnimationClip* state_clip) {
  states_.push_back(State{std::move(name), state_clip});
}

void Animator::add_transition(AnimatorTransition transition) { transitions_.push_back(std::move(transition)); }

void Animator::set_bool(std::string_view name, bool value) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) {
    parameters_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

bool Animator::get_bool(std::string_view name) const {
  auto it = parameters_.find(name);
  return it != parameters_.end() && it->second;
}

// Runs once, on the first advance() or play(), so a controller or clip assigned later is not
// picked up. States end up in the order controller, "Default", added in code; this decides which
// one is first when no default state is named.
void Animator::build() {
  if (built_) {
    return;
  }
  built_ = true;
  // States added in code before the first step come after the controller's.
  std::vector<State> coded = std::move(states_);
  states_.clear();
  if (const AnimatorController* c = controller.get()) {
    for (const auto& s : c->states) {
      states_.push_back(State{s.name, s.clip.get()});
    }
    // Transitions are tried in list order, so those of the controller win over those added in
    // code.
    transitions_.insert(transitions_.begin(), c->transitions.begin(), c->transitions.end());
    for (const auto& [name, value] : c->parameters) {
      parameters_.emplace(name, value);  // keeps values set before the first step
    }
    default_state_ = c->default_state;
  }
  if (clip && find_state("Default") == kNoState) {
    states_.push_back(State{"Default", clip.get()});
  }
  for (auto& s : coded) {
    states_.push_back(std::move(s));
  }
  // Checked after all states are merged, since a transition may lead to a state added in code. A
  // reported transition stays in the list, and take_transition() skips it while its target is
  // missing.
  for (const auto& t : transitions_) {
    if (find_state(t.to) == kNoState) {
      report_error_once({"animator", object().name()}, "transition to unknown state \"", t.to, "\" ignored");
    }
  }
}

std::size_t Animator::find_state(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) {
      return i;
    }
  }
  return kNoState;
}

bool Animator::play(std::string state) {
  build();
  const std::size_t index = find_state(state);
  if (index == kNoState) {
    report_error_once({"animator", object().name()}, "no state \"", state, "\" to play");
    return false;
  }
  enter(index);
  return true;
}

std::string Animator::current_state() const { return current_ != kNoState ? states_[current_].name : std::string(); }

bool Animator::finished() const {
  if (current_ == kNoState) {
    return false;
  }
  const AnimationClip* c = states_[current_].clip.get();
  return c != nullptr && !c->loop() && grain(time_) >= c->length();
}

// The bindings are indexed by the old clip's tracks, so they are emptied for apply_pose() to
// resolve anew. entries_ also grows when the same state is entered again, which comparing state
// indices would miss.
void Animator::enter(std::size_t state) {
  current_ = state;
  time_ = 0.0;
  fresh_ = true;
  pose_due_ = true;
  ++entries_;
  bindings_.targets.clear();
  bindings_.warned.clear();
}

void Animator::take_transition() {
  const std::string current = current_state();
  for (const auto& t : transitions_) {
    if (!t.from.empty() && t.from != "*" && t.from != current) {
      continue;
    }
    const std::size_t target = find_state(t.to);
    if (target == kNoState || target == current_) {
      continue;
    }
    // Parameters are compared, not consumed: with "Clicked" true, Idle goes to Click and stays
    // there until "Clicked" is set to false. An unset parameter reads false, so a transition
    // waiting for false is due at once.
    const bool due = t.parameter.empty() ? finished() : get_bool(t.parameter) == t.value;
    if (due) {
      enter(target);
      return;
    }
  }
}

void Animator::warn_once(std::size_t track, const std::string& why) {
  if (track < bindings_.warned.size() && !bindings_.warned[track]) {
    bindings_.warned[track] = true;
    report_error({"animator", object().name()}, why);
  }
}

bool Animator::apply_pose(const AnimationClip& state_clip, double time) {
  const auto& tracks = state_clip.tracks();
  if (bindings_.targets.size() != tracks.size()) {
    bindings_.targets.assign(tracks.size(), Ref<SceneObject>());
    bindings_.warned.assign(tracks.size(), false);
  }
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const AnimationTrack& track = tracks[i];
    SceneObject* target = bindings_.targets[i].get();
    // An object that was not found is searched for again on every step, so one created later at
    // that path starts to be animated.
    if (target == nullptr) {
      target = object().find_path(track.path);
      if (target == nullptr) {
        warn_once(i, "clip " + state_clip.name() + " animates missing object \"" + track.path + "\"");
        continue;
      }
      bindings_.targets[i] = target;
    }
    const KeyValue value = track.sample(grain(time));
    // std::get throws if the variant holds another kind, so this relies on add_track() refusing
    // tracks whose keys do not fit their target.
    switch (track.target) {
      case TrackTarget::Position:
        target->set_local_position(std::get<Vec3>(value));
        break;
      case TrackTarget::Rotation:
        target->set_local_euler_angles(std::get<Vec3>(value));
        break;
      case TrackTarget::Scale:
        target->set_local_scale(std::get<Vec3>(value));
        break;
      case TrackTarget::Active:
        if (target->active_self() != std::get<bool>(value)) {
          // Lifecycle calls run here and may do anything, this animator included.
          const std::uint64_t entries = entries_;
          target->set_active(std::get<bool>(value));
          // If a callback called play(), enter() has emptied the bindings, and continuing would
          // index past their end with the old clip's tracks.
          if (!active_and_enabled() || entries != entries_) {
            return false;
          }
        }
        break;
      case TrackTarget::Field: {
        Component* component = component_named(*target, track.component);
        const FieldInfo* field = component != nullptr ? component->type().field(track.field) : nullptr;
        if (field == nullptr) {
          warn_once(i, "clip " + state_clip.name() + " animates missing " + track.component + "." + track.field +
                           " on \"" + track.path + "\"");
        } else if (!field->set(*component, to_value(value))) {
          warn_once(i, "clip " + state_clip.name() + " keys do not fit " + track.component + "." + track.field);
        }
        break;
      }
    }
  }
  return true;
}

void Animator::advance(double seconds) {
  if (!active_and_enabled()) {
    return;
  }
  build();
  // A handler may unload the scene that owns this animator; finish the step first.
  const std::shared_ptr<Entity> keep = shared_from_this();
  if (current_ == kNoState) {
    if (states_.empty()) {
      return;
    }
    // This also runs on a step of zero seconds, so the first pose can show while time is held.
    const std::size_t first = default_state_.empty() ? 0 : find_state(default_state_);
    enter(first == kNoState ? 0 : first);
  }
  if (seconds > 0.0) {
    take_transition();
  }
  const AnimationClip* state_clip = states_[current_].clip.get();
  if (state_clip == nullptr) {
    return;
  }
  if (seconds <= 0.0) {
    // Held: a state entered while time stands still shows its first pose and nothing more.
    if (pose_due_) {
      // Cleared before apply_pose(), whose lifecycle calls may enter a state and set it again.
      // fresh_ stays set, so events at 0 still fire once time moves.
      pose_due_ = false;
      apply_pose(*state_clip, time_);
    }
    return;
  }

  struct Window {
    double from;
    double to;
    bool from_inclusive;
  };
  // Each window is one stretch of clip time played in this step. A looping clip of length 1 at
  // time 0.9 stepped by 2.3 gives 0.9 to 1, 0 to 1 twice, and 0 to 0.2.
  std::vector<Window> windows;
  const double length = state_clip->length();
  bool inclusive = fresh_;
  fresh_ = false;
  pose_due_ = false;
  // A looping clip of length 0 is handled here too, because the wrapping loop would never use up
  // its time.
  if (!state_clip->loop() || length <= 0.0) {
    // Once time_ is at the end, later windows run from length to length and match nothing, so the
    // last events do not repeat.
    const double to = grain(time_ + seconds) >= length ? length : time_ + seconds;
    windows.push_back({time_, to, inclusive});
    time_ = to;
  } else {
    double t = time_;
    double left = seconds;
    for (int wraps = 0;; ++wraps) {
      if (grain(t + left) < length) {
        windows.push_back({t, t + left, inclusive});
        t += left;
        break;
      }
      windows.push_back({t, length, inclusive});
      // The rounded test above can count the end as reached while t + left is a hair short of it,
      // which would make left slightly negative.
      left = std::max(0.0, left - (length - t));
      t = 0.0;
      inclusive = true;
      if (wraps == kMaxWrapsPerStep) {
        // Whole cycles past the cap are dropped along with their events, while fmod keeps the
        // position within the cycle.
        left = std::fmod(left, length);
      }
    }
    time_ = t;
  }

  const std::uint64_t entries = entries_;
  if (!apply_pose(*state_clip, time_)) {
    return;
  }
  // Copied: a handler may replace this state's clip asset.
  const std::vector<AnimationEvent> events = state_clip->events();
  for (const Window& w : windows) {
    const double from = grain(w.from);
    const double to = grain(w.to);
    for (const AnimationEvent& e : events) {
      // The start is excluded unless the window is inclusive, so an event at 0.5 fires in the
      // window that ends there and not again in the next. Windows that begin after a wrap are
      // inclusive, which lets events at 0 fire in each new cycle.
      const bool crossed = (e.time > from || (w.from_inclusive && e.time >= from)) && e.time <= to;
      if (!crossed) {
        continue;
      }
      call_handler(object(), e.handler, e.arg);
      // After a state entry the remaining windows and events belong to a playback that has ended,
      // so they are dropped.
      if (!active_and_enabled() || entries != entries_) {
        return;
      }
    }
  }
}

}  // namespace tr
