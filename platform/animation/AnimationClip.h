#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace tr {

// What a track drives on its target object.
enum class TrackTarget {
  Position,  // local position (Vec3 keys)
  Rotation,  // local euler angles in degrees (Vec3 keys), interpolated as numbers
  Scale,     // local scale (Vec3 keys)
  Active,    // the object's own active flag (bool keys)
  Field,     // a reflected field of a component on the target ("Image.fill_amount")
};

// A key's value: numbers and colours interpolate linearly, bools step (a bool key
// holds until the next key).
using KeyValue = std::variant<float, bool, Color, Vec3>;

struct Keyframe {
  double time = 0.0;
  KeyValue value;
};

struct AnimationTrack {
  // Path of child names below the animator's object ("Panel/Bar"); empty for the
  // animator's own object.
  std::string path;
  TrackTarget target = TrackTarget::Position;
  // Field tracks: the component type's reflected name and the field's name.
  std::string component;
  std::string field;
  std::vector<Keyframe> keys;  // sorted by time

  // The value at `time`: the first key's before it, the last key's after it.
  [[nodiscard]] KeyValue sample(double time) const;

  [[nodiscard]] static AnimationTrack position(std::string path, std::vector<Keyframe> keys);
  [[nodiscard]] static AnimationTrack rotation(std::string path, std::vector<Keyframe> keys);
  [[nodiscard]] static AnimationTrack scale(std::string path, std::vector<Keyframe> keys);
  [[nodiscard]] static AnimationTrack active(std::string path, std::vector<Keyframe> keys);
  // `property` is "Type.field"; float, bool, Color or Vec3 fields.
  [[nodiscard]] static AnimationTrack field_of(std::string path, std::string_view property, std::vector<Keyframe> keys);
};

// A marked point of a clip: calls handler "Type.Handler" on the animator's own object
// (as a button binding does) when playback crosses `time`.
struct AnimationEvent {
  double time = 0.0;
  std::string handler;
  HandlerArg arg;
};

// Keyed animation of an object tree over `length` seconds, once or looping.
class AnimationClip final : public Asset {
 public:
  AnimationClip(std::string name, double length, bool loop);

  [[nodiscard]] double length() const { return length_; }
  [[nodiscard]] bool loop() const { return loop_; }
  [[nodiscard]] const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  // Sorted by time (events of equal time keep the order they were added in).
  [[nodiscard]] const std::vector<AnimationEvent>& events() const { return events_; }

  // Adds a track after sorting its keys. A track without keys, with keys of the wrong
  // kind for its target, or with keys of mixed kinds is logged and left out (false).
  bool add_track(AnimationTrack track);
  // Event times are clamped into [0, length].
  void add_event(double time, std::string handler, HandlerArg arg = {});

 private:
  double length_;
  bool loop_;
  std::vector<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;
};

// One transition of an animator's state machine. Transitions are tried in order at
// the start of each animator step; the first whose condition holds is taken (at most
// one a step), and one that leads to the current state is never taken.
struct AnimatorTransition {
  std::string from;  // a state name, or "*" (or empty) for any state
  std::string to;
  std::string parameter;  // empty: taken once the from-state's clip has played to its end
  bool value = true;      // the parameter's value that triggers the transition
};

struct AnimatorStateInfo {
  std::string name;
  Ref<AnimationClip> clip;
};

// A reusable state machine: states with clips, bool parameters with their initial
// values, transitions and the state entered first. Animators that name it copy it
// when they first run.
class AnimatorController final : public Asset {
 public:
  explicit AnimatorController(std::string name) : Asset(std::move(name)) {}

  std::vector<AnimatorStateInfo> states;
  std::vector<AnimatorTransition> transitions;
  std::map<std::string, bool, std::less<>> parameters;
  std::string default_state;  // empty: the first state
};

}  // namespace tr
