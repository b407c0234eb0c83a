/*
 * Turns a JSON document into animation clips and state machine controllers and stores them in an
 * AssetLibrary. load_animation_file reads and parses the text, then hands the document to
 * load_animation_clips, which handles clips before controllers because a controller's states look
 * their clips up in the library by name. Small readers return an empty optional or a fallback for
 * a value that is absent or of the wrong type, and the parse functions decide whether that costs a
 * track, an event, a state or the whole asset.
 */
#include "platform/animation/AnimationLoader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/animation/AnimationClip.h"
#include "platform/core/ContentReader.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

namespace {

using nlohmann::json;

void complain(const std::string& where, const std::string& what) { report_error("animations", where, ": ", what); }

// Callers cannot tell an absent key from a value of another type: both give nullopt.
std::optional<std::string> string_at(const json& j, const char* key) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) {
    return it->get<std::string>();
  }
  return std::nullopt;
}

// json_float only decides whether the value counts as a number. The result is read again as a
// double, so event times and lengths keep double precision.
std::optional<double> number_at(const json& j, const char* key) {
  if (auto it = j.find(key); it != j.end() && json_float(*it)) {
    return it->get<double>();
  }
  return std::nullopt;
}

bool bool_at(const json& j, const char* key, bool fallback) {
  if (auto it = j.find(key); it != j.end() && it->is_boolean()) {
    return it->get<bool>();
  }
  return fallback;
}

// The JSON shape alone picks the kind: true is a bool key, 0.5 a float, [1, 1, 1] a Vec3 and [1,
// 0, 0, 1] a Color. The track's property is not known here, so whether the kind suits it is left
// to add_track.
std::optional<KeyValue> key_value(const json& j) {
  if (j.is_boolean()) {
    return KeyValue(j.get<bool>());
  }
  if (const auto f = json_float(j)) {
    return KeyValue(*f);
  }
  if (j.is_array() && j.size() == 3) {
    if (const auto v = json_vec3(j, false)) {
      return KeyValue(*v);
    }
  }
  if (j.is_array() && j.size() == 4) {
    if (const auto c = json_color(j)) {
      return KeyValue(*c);
    }
  }
  return std::nullopt;
}

std::optional<AnimationTrack> parse_track(const json& j, const std::string& where) {
  if (!j.is_object()) {
    complain(where, "a track must be an object");
    return std::nullopt;
  }
  const std::string path = string_at(j, "path").value_or("");
  const auto property = string_at(j, "property");
  if (!property) {
    complain(where, "track of \"" + path + "\" has no property");
    return std::nullopt;
  }
  const auto keys_it = j.find("keys");
  if (keys_it == j.end() || !keys_it->is_array()) {
    complain(where, "track " + *property + " of \"" + path + "\" has no keys list");
    return std::nullopt;
  }
  std::vector<Keyframe> keys;
  for (const auto& k : *keys_it) {
    std::optional<KeyValue> value;
    if (k.is_array() && k.size() == 2 && json_float(k[0])) {
      value = key_value(k[1]);
    }
    if (!value) {
      // One unreadable key rejects the whole track; skipping just that key would make playback
      // interpolate across the gap.
      complain(where, "track " + *property + " of \"" + path + "\": key " + brief_json(k) + " is not [time, value]");
      return std::nullopt;
    }
    keys.push_back(Keyframe{k[0].get<double>(), *value});
  }
  // parse_clip calls keys.back() on the returned track, which needs at least one key.
  if (keys.empty()) {
    complain(where, "track " + *property + " of \"" + path + "\" has no keys");
    return std::nullopt;
  }
  if (*property == "position") {
    return AnimationTrack::position(path, std::move(keys));
  }
  if (*property == "rotation") {
    return AnimationTrack::rotation(path, std::move(keys));
  }
  if (*property == "scale") {
    return AnimationTrack::scale(path, std::move(keys));
  }
  if (*property == "active") {
    return AnimationTrack::active(path, std::move(keys));
  }
  // The four built-in names are handled above, so what is left must be "Type.field"; a misspelt
  // "postion" has no dot and ends here.
  if (property->find('.') == std::string::npos) {
    complain(where, "unknown property \"" + *property + "\" (position, rotation, scale, active or Type.field)");
    return std::nullopt;
  }
  return AnimationTrack::field_of(path, *property, std::move(keys));
}

// Returns null only when the entry is not an object or has no usable name. Bad tracks and events
// are left out one by one, so a clip with neither is still returned.
std::shared_ptr<AnimationClip> parse_clip(const json& j, std::size_t index) {
  const std::string where = "clip " + std::to_string(index);
  if (!j.is_object()) {
    complain(where, "must be an object");
    return nullptr;
  }
  const auto name = string_at(j, "name");
  if (!name || name->empty()) {
    complain(where, "has no name");
    return nullptr;
  }
  const std::string named = "clip " + *name;
  std::vector<AnimationTrack> tracks;
  double last = 0.0;
  if (auto it = j.find("tracks"); it != j.end()) {
    if (!it->is_array()) {
      complain(named, "\"tracks\" must be a list");
    } else {
      for (const auto& t : *it) {
        if (auto track = parse_track(t, named)) {
          last = std::max(last, track->keys.back().time);
          tracks.push_back(std::move(*track));
        }
      }
    }
  }
  std::vector<AnimationEvent> events;
  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) {
      complain(named, "\"events\" must be a list");
    } else {
      for (const auto& e : *it) {
        const auto time = e.is_object() ? number_at(e, "time") : std::nullopt;
        const auto handler = e.is_object() ? string_at(e, "handler") : std::nullopt;
        // Playback splits the handler at its first dot into component type and handler name, so
        // text without a dot could not be called.
        if (!time || !handler || handler->find('.') == std::string::npos) {
          complain(named, "event " + brief_json(e) + " needs a time and a \"Type.Handler\"");
          continue;
        }
        // A bad arg costs only the argument: the event stays, with the same default HandlerArg as
        // when arg is absent.
        HandlerArg arg;
        if (auto a = e.find("arg"); a != e.end()) {
          if (const auto n = json_int(*a)) {
            arg = *n;
          } else if (a->is_string()) {
            arg = a->get<std::string>();
          } else if (!a->is_null()) {
            complain(named, "event " + *handler + ": arg must be an integer or a string; ignored");
          }
        }
        // Events stretch the default length too: if the tracks left last at 0.3, an event at 0.5
        // raises it to 0.5.
        last = std::max(last, *time);
        events.push_back(AnimationEvent{*time, *handler, std::move(arg)});
      }
    }
  }
  double length = last;
  // An explicit length wins even when it is shorter than last. With length 0.3, add_event then
  // clamps an event written at 0.5 to 0.3.
  if (auto l = number_at(j, "length")) {
    length = *l;
  } else if (j.contains("length")) {
    complain(named, "\"length\" must be a number; using " + std::to_string(last));
  }
  auto clip = std::make_shared<AnimationClip>(*name, length, bool_at(j, "loop", false));
  // add_track may still refuse a track whose keys do not suit its target. It logs that itself, so
  // the result is not checked here.
  for (auto& t : tracks) {
    clip->add_track(std::move(t));
  }
  for (auto& e : events) {
    clip->add_event(e.time, std::move(e.handler), std::move(e.arg));
  }
  return clip;
}

std::shared_ptr<AnimatorController> parse_controller(const json& j, std::size_t index, const AssetLibrary& assets) {
  const std::string where = "controller " + std::to_string(index);
  if (!j.is_object()) {
    complain(where, "must be an object");
    return nullptr;
  }
  const auto name = string_at(j, "name");
  if (!name || name->empty()) {
    complain(where, "has no name");
    return nullptr;
  }
  const std::string named = "controller " + *name;
  auto controller = std::make_shared<AnimatorController>(*name);
  if (auto it = j.find("states"); it != j.end() && it->is_array()) {
    for (const auto& s : *it) {
      const auto state = s.is_object() ? string_at(s, "name") : std::nullopt;
      if (!state) {
        complain(named, "state " + brief_json(s) + " has no name");
        continue;
      }
      // A state with no clip, or an unknown one, is kept with a null clip so that transitions
      // naming it still work. Such a state never counts as finished, so only a parameter
      // transition or play() leaves it.
      AnimatorStateInfo info{*state, nullptr};
      if (const auto clip_name = string_at(s, "clip")) {
        info.clip = assets.find_as<AnimationClip>(*clip_name);
        if (!info.clip) {
          complain(named, "state " + *state + ": no clip \"" + *clip_name + "\"; the state holds still");
        }
      }
      controller->states.push_back(std::move(info));
    }
  }
  if (controller->states.empty()) {
    complain(named, "has no states");
    return nullptr;
  }
  if (auto it = j.find("parameters"); it != j.end() && it->is_object()) {
    for (const auto& [param, value] : it->items()) {
      if (value.is_boolean()) {
        controller->parameters[param] = value.get<bool>();
      } else {
        complain(named, "parameter " + param + " must be true or false");
      }
    }
  }
  if (auto it = j.find("transitions"); it != j.end() && it->is_array()) {
    for (const auto& t : *it) {
      const auto to = t.is_object() ? string_at(t, "to") : std::nullopt;
      const auto when = t.is_object() ? string_at(t, "when") : std::nullopt;
      const bool on_finish = t.is_object() && bool_at(t, "on_finish", false);
      // The comparison holds when both conditions are given or neither is: "when" together with a
      // true "on_finish" compares true with true and is rejected.
      if (!to || (when.has_value() == on_finish)) {
        complain(named, "transition " + brief_json(t) + " needs \"to\" and either \"when\" or \"on_finish\"");
        continue;
      }
      // An empty parameter marks a transition taken at the clip's end, so "on_finish" is stored
      // that way. State names are not checked here; Animator::build() reports unknown targets.
      controller->transitions.push_back(
          AnimatorTransition{string_at(t, "from").value_or("*"), *to, when.value_or(""), bool_at(t, "is", true)});
    }
  }
  // Not checked against the states: the Animator starts in its first state when this name is
  // unknown.
  controller->default_state = string_at(j, "default").value_or("");
  return controller;
}

}  // namespace

int load_animation_clips(const nlohmann::json& document, AssetLibrary& assets) {
  if (!document.is_object()) {
    complain("document", "must be an object with \"clips\" and \"controllers\"");
    return 0;
  }
  int added = 0;
  if (auto it = document.find("clips"); it != document.end() && it->is_array()) {
    for (std::size_t i = 0; i < it->size(); ++i) {
      if (auto clip = parse_clip((*it)[i], i)) {
        assets.add(std::move(clip));
        ++added;
      }
    }
  }
  if (auto it = document.find("controllers"); it != document.end() && it->is_array()) {
    for (std::size_t i = 0; i < it->size(); ++i) {
      if (auto controller = parse_controller((*it)[i], i, assets)) {
        assets.add(std::move(controller));
        ++added;
      }
    }
  }
  return added;
}

// A failure and a file that adds nothing both return 0, so the count alone does not tell them
// apart.
int load_animation_file(const std::filesystem::path& file, AssetLibrary& assets) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    complain(file.string(), "cannot be read");
    return 0;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<json> document = parse_content(text.str(), file.string(), error);
  if (!document) {
    report_error("animations", error);
    return 0;
  }
  return load_animation_clips(*document, assets);
}

}  // namespace tr
