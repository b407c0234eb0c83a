/*
 * Builds animation clips from keyframe tracks and timed events, and computes a track's value at a
 * given time. The factory functions only fill in a track; add_track() then checks it, sorts its
 * keys by time and stores it, or reports the reason and returns false. sample() depends on that
 * work, since it needs sorted keys that all hold one kind of value.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace {

template <class T>
T lerp(const T& a, const T& b, float u) {
  return a + (b - a) * u;
}

// As a non-template, this overload wins over the template above for two colours, and blends each
// channel, alpha included.
Color lerp(const Color& a, const Color& b, float u) {
  return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

const char* target_name(TrackTarget target) {
  switch (target) {
    case TrackTarget::Position:
      return "position";
    case TrackTarget::Rotation:
      return "rotation";
    case TrackTarget::Scale:
      return "scale";
    case TrackTarget::Active:
      return "active";
    case TrackTarget::Field:
      return "field";
  }
  return "?";
}

AnimationTrack make_track(std::string path, TrackTarget target, std::vector<Keyframe> keys) {
  AnimationTrack t;
  t.path = std::move(path);
  t.target = target;
  t.keys = std::move(keys);
  return t;
}

}  // namespace

KeyValue AnimationTrack::sample(double time) const {
  if (keys.empty()) {
    // A track without keys yields a float zero whatever its target, so the result need not match
    // the kind the target expects.
    return 0.0F;
  }
  if (time <= keys.front().time) {
    return keys.front().value;
  }
  if (time >= keys.back().time) {
    return keys.back().value;
  }
  // Finds the first key strictly later than time. The two early returns guarantee that it exists
  // and has a predecessor. With keys at 0, 1 and 3, time 1.5 picks 1 and 3 and gives u = 0.25.
  // When two inner keys share a time, sampling exactly there takes the later one, which makes a
  // jump.
  const auto after =
      std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *after;
  const Keyframe& a = *(after - 1);
  const double span = b.time - a.time;
  const auto u = static_cast<float>(span > 0.0 ? (time - a.time) / span : 1.0);
  return std::visit(
      [&](const auto& from) -> KeyValue {
        using T = std::decay_t<decltype(from)>;
        // Booleans cannot be blended, so the earlier key's value holds until the next key's time
        // is reached.
        if constexpr (std::is_same_v<T, bool>) {
          return from;
        } else {
          // std::get throws if the next key holds another kind of value, which is why add_track()
          // refuses mixed keys.
          return lerp(from, std::get<T>(b.value), u);
        }
      },
      a.value);
}

AnimationTrack AnimationTrack::position(std::string path, std::vector<Keyframe> keys) {
  return make_track(std::move(path), TrackTarget::Position, std::move(keys));
}

AnimationTrack AnimationTrack::rotation(std::string path, std::vector<Keyframe> keys) {
  return make_track(std::move(path), TrackTarget::Rotation, std::move(keys));
}

AnimationTrack AnimationTrack::scale(std::string path, std::vector<Keyframe> keys) {
  return make_track(std::move(path), TrackTarget::Scale, std::move(keys));
}

AnimationTrack AnimationTrack::active(std::string path, std::vector<Keyframe> keys) {
  return make_track(std::move(path), TrackTarget::Active, std::move(keys));
}

AnimationTrack AnimationTrack::field_of(std::string path, std::string_view property, std::vector<Keyframe> keys) {
  AnimationTrack t = make_track(std::move(path), TrackTarget::Field, std::move(keys));
  // Splits at the first dot, so "A.b.c" becomes component "A" and field "b.c". Without a dot both
  // stay empty, and add_track() rejects the track.
  const auto dot = property.find('.');
  if (dot != std::string_view::npos) {
    t.component = std::string(property.substr(0, dot));
    t.field = std::string(property.substr(dot + 1));
  }
  return t;
}

// A negative length becomes 0, which keeps the clamp range in add_event() valid.
AnimationClip::AnimationClip(std::string name, double length, bool loop)
    : Asset(std::move(name)), length_(std::max(0.0, length)), loop_(loop) {}

bool AnimationClip::add_track(AnimationTrack track) {
  auto reject = [&](const std::string& why) {
    report_error("animation", "animation clip ", name(), ": ", target_name(track.target), " track of \"", track.path,
                 "\" left out: ", why);
    return false;
  };
  // Must come before the checks below, which read the first key.
  if (track.keys.empty()) {
    return reject("no keys");
  }
  if (track.target == TrackTarget::Field && (track.component.empty() || track.field.empty())) {
    return reject("the property must read Type.field");
  }
  const std::size_t kind = track.keys.front().value.index();
  for (const Keyframe& k : track.keys) {
    if (k.value.index() != kind) {
      return reject("keys of mixed kinds");
    }
  }
  const bool vec3 = std::holds_alternative<Vec3>(track.keys.front().value);
  const bool flag = std::holds_alternative<bool>(track.keys.front().value);
  switch (track.target) {
    case TrackTarget::Position:
    case TrackTarget::Rotation:
    case TrackTarget::Scale:
      if (!vec3) {
        return reject("keys must be [x, y, z]");
      }
      break;
    case TrackTarget::Active:
      if (!flag) {
        return reject("keys must be true or false");
      }
      break;
    // Accepts any kind of value, as long as all the keys share it.
    case TrackTarget::Field:
      break;
  }
  // Stable, so keys with equal times keep the order they were given in, and sample() relies on
  // that order at a jump.
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks_.push_back(std::move(track));
  return true;
}

void AnimationClip::add_event(double time, std::string handler, HandlerArg arg) {
  // An event outside the clip moves to the nearest end: in a clip of length 2, time 2.5 becomes 2
  // and -1 becomes 0.
  AnimationEvent e{std::clamp(time, 0.0, length_), std::move(handler), std::move(arg)};
  // Inserting after events of equal time keeps the list sorted and leaves simultaneous events in
  // the order they were added.
  const auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                                   [](double t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

}  // namespace tr
