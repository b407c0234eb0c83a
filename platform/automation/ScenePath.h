#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Value.h"

namespace tr {

class Runtime;

// A path into the loaded scene, as automation scenarios write it:
//
//   TYPE              the class's static instance when set, else the one live component
//   TYPE#N            the N-th component of that type in scene order (from 0)
//   TYPE@NAME         the one on the object named NAME
//   /Root/Child       an object by names (scene order, active or not)
//
// followed by steps: `.FIELD` (a component's field or a record's member), `[I]` (an
// element of an array) and `:TYPE` (from a scene object, or a component's object, to
// its component of that type). Field values that reference components or objects
// continue from what they reference.
struct ScenePath {
  enum class HeadKind { Type, TypeIndex, TypeNamed, Object };
  enum class StepKind { Field, Index, Component };
  struct Step {
    StepKind kind = StepKind::Field;
    std::string name;       // field or type name
    std::size_t index = 0;  // for Index
    std::size_t end = 0;    // offset in the text just past this step
  };
  HeadKind head = HeadKind::Type;
  std::string type;                // Type, TypeIndex, TypeNamed
  std::string object_name;         // TypeNamed
  std::size_t type_index = 0;      // TypeIndex
  std::vector<std::string> names;  // Object: the names from the root down
  std::size_t head_end = 0;
  std::vector<Step> steps;
  std::string text;

  // The text of the path up to and including step `i` (-1: the head alone), which
  // error messages name as the part that did not resolve.
  [[nodiscard]] std::string prefix(int step) const;
};

// Parses a path; a malformed one gives the message that says why.
[[nodiscard]] std::variant<ScenePath, std::string> parse_scene_path(std::string_view text);

// Where a resolved path ends: the value found there and, when that value is (part of)
// a component's field, where it is stored so it can be written back.
struct ScenePoint {
  Value value;  // an Entity* for a component or scene object
  Component* owner = nullptr;
  const FieldInfo* field = nullptr;
  // Steps inside the field's value: an array index or a record member's position.
  struct Inner {
    bool member = false;
    std::size_t at = 0;
  };
  std::vector<Inner> inner;
  // What kind of value sits here when it is a field's (or part of one).
  FieldKind kind = FieldKind::Int;
  bool is_array = false;
  const RecordInfo* record = nullptr;

  [[nodiscard]] bool is_field_value() const { return field != nullptr; }
};

// The outcome of resolving a path against the running game.
struct SceneLookup {
  enum class Status { Found, Missing, Error };
  Status status = Status::Error;
  ScenePoint point;
  // Missing because the path ends at a reference that reads empty (or at a destroyed
  // object): `point` then holds that empty value.
  bool empty_reference = false;
  // Why it is missing or in error, beginning with the part of the path concerned.
  std::string message;
};

// Resolves paths in the loaded scene and among the survivors of scene changes.
// Missing is reported when only the last part finds nothing (no such component or
// object, an empty reference); everything else that does not resolve is an Error.
[[nodiscard]] SceneLookup resolve_scene_path(Runtime& runtime, const ScenePath& path);

// Writes `value` where a resolved field value is stored (the whole field is read,
// changed at the point and set back). False with the reason when it does not fit.
bool write_scene_point(const ScenePoint& point, const Value& value, std::string& why);

// The scene object a value refers to: the object itself, or a component's object.
[[nodiscard]] SceneObject* scene_object_of(const Value& value);

// Every object of the loaded scene and the survivors, in scene order, active or not.
void for_each_scene_object(Runtime& runtime, const std::function<void(SceneObject&)>& fn);

}  // namespace tr
