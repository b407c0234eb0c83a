/*
 * Turns the text of a path into a place in the live scene, and writes a value back to such a
 * place. Parser splits the text into a head, which picks an object or component, and steps that go
 * on from there. Resolver follows them through the runtime and keeps its place in point_. Its
 * result tells Found from Missing, where the last thing asked for is not there, and Error, where
 * the path could not be followed. write_scene_point repeats the recorded inner steps to replace
 * one part of a field.
 */
#include "platform/automation/ScenePath.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace tr {

namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// have.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Object names run up to the next separator of a path.
bool name_char(char c) { return c != '/' && c != '.' && c != ':' && c != '[' && c != ']'; }

std::string quoted(char c) { return std::string("'") + c + "'"; }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::variant<ScenePath, std::string> parse() {
    ScenePath path;
    path.text = std::string(text_);
    if (text_.empty()) {
      return std::string("empty path");
    }
    if (text_[0] == '/') {
      path.head = ScenePath::HeadKind::Object;
      // Each round takes one slash and one name, so `//A` and `/A/` are errors. Names may contain
      // spaces, but an object whose name has a dot, colon or bracket cannot be written this way.
      while (at_ < text_.size() && text_[at_] == '/') {
        ++at_;
        std::string name = take(name_char);
        if (name.empty()) {
          return "empty object name at offset " + std::to_string(at_) + " of " + path.text;
        }
        path.names.push_back(std::move(name));
      }
    } else {
      path.type = take(identifier_char);
      if (path.type.empty()) {
        return "expected a type name or /, found " + quoted(text_[0]) + " in " + path.text;
      }
      if (at_ < text_.size() && text_[at_] == '#') {
        ++at_;
        const auto n = number();
        if (!n) {
          return "expected a number after # in " + path.text;
        }
        path.head = ScenePath::HeadKind::TypeIndex;
        path.type_index = *n;
      } else if (at_ < text_.size() && text_[at_] == '@') {
        ++at_;
        path.object_name = take(name_char);
        if (path.object_name.empty()) {
          return "expected an object name after @ in " + path.text;
        }
        path.head = ScenePath::HeadKind::TypeNamed;
      }
    }
    path.head_end = at_;
    while (at_ < text_.size()) {
      ScenePath::Step step;
      const char c = text_[at_++];
      if (c == '.' || c == ':') {
        step.kind = c == '.' ? ScenePath::StepKind::Field : ScenePath::StepKind::Component;
        step.name = take(identifier_char);
        if (step.name.empty()) {
          return std::string(c == '.' ? "expected a field name" : "expected a type name") + " after " + quoted(c) +
                 " at offset " + std::to_string(at_ - 1) + " of " + path.text;
        }
      } else if (c == '[') {
        const auto n = number();
        // The length is tested before the character is read, since `[2` ends right after its
        // number.
        if (!n || at_ >= text_.size() || text_[at_] != ']') {
          return "malformed index at offset " + std::to_string(at_ - 1) + " of " + path.text;
        }
        ++at_;
        step.kind = ScenePath::StepKind::Index;
        step.index = *n;
      } else {
        return "unexpected " + quoted(c) + " at offset " + std::to_string(at_ - 1) + " of " + path.text;
      }
      // Set after the whole step, closing bracket included, so that prefix can cut the text there
      // for a message.
      step.end = at_;
      path.steps.push_back(std::move(step));
    }
    return path;
  }

 private:
  template <class Pred>
  std::string take(Pred pred) {
    const std::size_t start = at_;
    while (at_ < text_.size() && pred(text_[at_])) {
      ++at_;
    }
    return std::string(text_.substr(start, at_ - start));
  }

  // Takes bare digits, so a sign gives no number. A value too large for size_t is turned down by
  // from_chars and not wrapped.
  std::optional<std::size_t> number() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0) {
      ++at_;
    }
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, value);
    if (start == at_ || ec != std::errc()) {
      return std::nullopt;
    }
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Components of the named type (or derived from it) in scene order, not destroyed.
std::vector<Component*> components_of(Runtime& runtime, const TypeInfo& type, const std::string* object_name) {
  // The order found here is what TYPE#N counts in, so an index can mean another component once
  // objects are added, moved or destroyed. Disabled components are included.
  std::vector<Component*> found;
  for_each_scene_object(runtime, [&](SceneObject& object) {
    if (object_name != nullptr && object.name() != *object_name) {
      return;
    }
    for (const auto& c : object.components()) {
      if (!c->destroyed() && type.matches(*c)) {
        found.push_back(c.get());
      }
    }
  });
  return found;
}

SceneObject* find_by_names(const std::vector<SceneObject*>& candidates, const std::vector<std::string>& names,
                           std::size_t depth) {
  for (SceneObject* object : candidates) {
    if (object->destroyed() || object->name() != names[depth]) {
      continue;
    }
    // Names need not be unique: if this object leads nowhere, the loop tries the next one. With
    // two roots named Menu of which the second has a child Play, /Menu/Play finds that child.
    // `names` must not be empty, which the parser ensures.
    if (depth + 1 == names.size()) {
      return object;
    }
    std::vector<SceneObject*> children;
    for (const auto& child : object->children()) {
      children.push_back(child.get());
    }
    if (SceneObject* found = find_by_names(children, names, depth + 1)) {
      return found;
    }
  }
  return nullptr;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Serves one run, as point_ and result_ are not reset. Steps are numbered from 0 in messages, with
// -1 for the head.
class Resolver {
 public:
  Resolver(Runtime& runtime, const ScenePath& path) : runtime_(runtime), path_(path) {}

  SceneLookup run() {
    if (!head()) {
      return result_;
    }
    for (std::size_t i = 0; i < path_.steps.size(); ++i) {
      if (!step(static_cast<int>(i))) {
        return result_;
      }
    }
    // A reference that reads empty at the end of the path points at nothing.
    if (point_.value.is<Entity*>() && point_.value.as<Entity*>() == nullptr) {
      // Sets this apart from a path whose last part does not exist: the field is there but holds
      // no object.
      result_.empty_reference = true;
      return missing(static_cast<int>(path_.steps.size()) - 1, "refers to nothing");
    }
    if (const SceneObject* object = scene_object_of(point_.value); object != nullptr && object->destroyed()) {
      result_.empty_reference = true;
      return missing(static_cast<int>(path_.steps.size()) - 1, "refers to a destroyed object");
    }
    result_.status = SceneLookup::Status::Found;
    result_.point = point_;
    return result_;
  }

 private:
  // For a path without steps the head, -1, counts as the last part, since -1 + 1 equals the size
  // 0.
  [[nodiscard]] bool last(int step) const { return step + 1 == static_cast<int>(path_.steps.size()); }

  // Hands over the point as well, so a caller still gets the field whose reference is empty.
  SceneLookup missing(int step, const std::string& why) {
    result_.status = SceneLookup::Status::Missing;
    result_.message = path_.prefix(step) + ": " + why;
    result_.point = point_;
    return result_;
  }

  // Returns false so that a caller can report and stop in one statement.
  bool fail(int step, const std::string& why) {
    result_.status = SceneLookup::Status::Error;
    result_.message = path_.prefix(step) + ": " + why;
    return false;
  }

  // Nothing found at `step`: missing when it is the path's last part, else an error.
  bool not_found(int step, const std::string& why) {
    // With no Button on the object, `/Menu:Button` is missing, but `/Menu:Button.pressable` is an
    // error, because there is no button to ask about its field.
    if (last(step)) {
      missing(step, why);
      return false;
    }
    return fail(step, why);
  }

  // Starting from a fresh point drops the owner, field and inner steps, so nothing can be written
  // until a field step follows.
  void at_entity(Entity* entity) {
    point_ = ScenePoint{};
    point_.value = entity;
  }

  bool head() {
    const int h = -1;
    if (path_.head == ScenePath::HeadKind::Object) {
      SceneObject* object = find_by_names(runtime_.all_roots(), path_.names, 0);
      if (object == nullptr) {
        return not_found(h, "no object at this path");
      }
      at_entity(object);
      return true;
    }
    const TypeInfo* type = runtime_.types().find(path_.type);
    if (type == nullptr) {
      return fail(h, "unknown component type " + path_.type);
    }
    // A bare type name prefers the type's registered instance, even if several components match.
    // The # and @ forms skip it, and a null or destroyed instance falls back to the search.
    if (path_.head == ScenePath::HeadKind::Type && type->has_instance()) {
      if (Component* instance = type->instance(); instance != nullptr && !instance->destroyed()) {
        at_entity(instance);
        return true;
      }
    }
    const std::vector<Component*> found =
        components_of(runtime_, *type, path_.head == ScenePath::HeadKind::TypeNamed ? &path_.object_name : nullptr);
    if (path_.head == ScenePath::HeadKind::TypeIndex) {
      if (path_.type_index >= found.size()) {
        return not_found(h, "index " + std::to_string(path_.type_index) + " out of range (" +
                                plural(found.size(), "live component", "live components") + ")");
      }
      at_entity(found[path_.type_index]);
      return true;
    }
    // Several matches are an error and not missing, since the type is present; the script has to
    // choose with # or @.
    if (found.size() != 1) {
      if (found.empty()) {
        return not_found(h, "no live components match");
      }
      return fail(h, std::to_string(found.size()) + " live components match");
    }
    at_entity(found.front());
    return true;
  }

  bool step(int i) {
    const ScenePath::Step& s = path_.steps[static_cast<std::size_t>(i)];
    switch (s.kind) {
      case ScenePath::StepKind::Field:
        return field(i, s);
      case ScenePath::StepKind::Index:
        return index(i, s);
      case ScenePath::StepKind::Component:
        return component(i, s);
    }
    return false;
  }

  // Goes into a member of a record or a field of a component. A failure at i - 1 blames what the
  // path had reached, as when `Shop.count.x` finds that count is a number; a failure at i blames
  // the name in this step.
  bool field(int i, const ScenePath::Step& s) {
    const Value& here = point_.value;
    if (here.is<RecordValue>()) {
      const RecordValue& record = here.as<RecordValue>();
      const int member = record.info != nullptr ? record.info->index_of(s.name) : -1;
      if (member < 0) {
        return fail(i, "record " + (record.info != nullptr ? record.info->name() : std::string("?")) +
                           " has no member " + s.name);
      }
      const RecordMember& m = record.info->members()[static_cast<std::size_t>(member)];
      // Copied out first because `record` lies inside point_.value, which is overwritten below.
      // Owner and field stay those of the outer field, and the inner step records the way into it.
      Value next = record.members[static_cast<std::size_t>(member)];
      point_.inner.push_back({true, static_cast<std::size_t>(member)});
      point_.kind = m.kind;
      point_.is_array = m.is_array;
      point_.record = m.record;
      point_.value = std::move(next);
      return true;
    }
    if (!here.is<Entity*>()) {
      return fail(i - 1, "is " + describe_value(here) + ", which has no fields");
    }
    Entity* entity = here.as<Entity*>();
    if (entity == nullptr) {
      return fail(i - 1, "refers to nothing");
    }
    if (auto* object = dynamic_cast<SceneObject*>(entity)) {
      return fail(i - 1, "is the scene object /" + object->path() + "; reach one of its components with :TYPE");
    }
    auto* component = dynamic_cast<Component*>(entity);
    if (component == nullptr) {
      return fail(i - 1, "is an asset, which has no fields");
    }
    const FieldInfo* info = component->type().field(s.name);
    if (info == nullptr) {
      return fail(i, component->type().name() + " has no field " + s.name);
    }
    // A reference is followed into the component it points at, so the point begins again there and
    // a write goes to that component, not to the one holding the reference.
    point_ = ScenePoint{};
    point_.value = info->get(*component);
    point_.owner = component;
    point_.field = info;
    point_.kind = info->kind;
    point_.is_array = info->is_array;
    point_.record = info->record;
    return true;
  }

  bool index(int i, const ScenePath::Step& s) {
    if (!point_.value.is<Value::Array>()) {
      return fail(i - 1, "is not an array");
    }
    const auto& items = point_.value.as<Value::Array>();
    if (s.index >= items.size()) {
      return fail(
          i, "index " + std::to_string(s.index) + " out of range (" + plural(items.size(), "entry", "entries") + ")");
    }
    // Copied before the assignment for the same reason as a record's member: `items` is part of
    // point_.value.
    Value next = items[s.index];
    point_.inner.push_back({false, s.index});
    // The kind and record information describe the element and stay; only the array mark goes,
    // which lets `set` accept this place.
    point_.is_array = false;
    point_.value = std::move(next);
    return true;
  }

  bool component(int i, const ScenePath::Step& s) {
    // The step may start from an object or from another component on it, so `/Menu:Image:Button`
    // reaches the Button beside the Image.
    SceneObject* object = scene_object_of(point_.value);
    if (object == nullptr) {
      if (point_.value.is<Entity*>() && point_.value.as<Entity*>() == nullptr) {
        return fail(i - 1, "refers to nothing");
      }
      return fail(i - 1, "is not a scene object or component");
    }
    const TypeInfo* type = runtime_.types().find(s.name);
    if (type == nullptr) {
      return fail(i, "unknown component type " + s.name);
    }
    // The first match in the object's component order is taken; a second one of the same type has
    // to be reached as TYPE#N.
    for (const auto& c : object->components()) {
      if (!c->destroyed() && type->matches(*c)) {
        at_entity(c.get());
        return true;
      }
    }
    return not_found(i, "/" + object->path() + " has no " + s.name);
  }

  Runtime& runtime_;
  const ScenePath& path_;
  ScenePoint point_;
  SceneLookup result_;
};

}  // namespace

// Null, an asset or a value that is no entity all give null.
SceneObject* scene_object_of(const Value& value) {
  if (!value.is<Entity*>()) {
    return nullptr;
  }
  Entity* e = value.as<Entity*>();
  if (auto* object = dynamic_cast<SceneObject*>(e)) {
    return object;
  }
  if (auto* component = dynamic_cast<Component*>(e)) {
    return &component->object();
  }
  return nullptr;
}

std::string ScenePath::prefix(int step) const {
  const std::size_t end = step < 0 ? head_end : steps[static_cast<std::size_t>(step)].end;
  return text.substr(0, end);
}

std::variant<ScenePath, std::string> parse_scene_path(std::string_view text) { return Parser(text).parse(); }

SceneLookup resolve_scene_path(Runtime& runtime, const ScenePath& path) { return Resolver(runtime, path).run(); }

bool write_scene_point(const ScenePoint& point, const Value& value, std::string& why) {
  if (point.owner == nullptr || point.field == nullptr || point.owner->destroyed()) {
    why = "is not a field";
    return false;
  }
  // A field is read and set whole, so changing one element means altering a copy and setting all
  // of it. It is read again here, not taken from the point, so that changes made to other elements
  // since the lookup are kept.
  Value whole = point.field->get(*point.owner);
  Value* at = &whole;
  for (const ScenePoint::Inner& step : point.inner) {
    if (step.member) {
      auto* record = std::get_if<RecordValue>(&at->data);
      // The inner steps were recorded from an earlier read; an array may have become shorter
      // since, so each step is checked again.
      if (record == nullptr || step.at >= record->members.size()) {
        why = "changed shape while being written";
        return false;
      }
      at = &record->members[step.at];
    } else {
      auto* items = std::get_if<Value::Array>(&at->data);
      if (items == nullptr || step.at >= items->size()) {
        why = "changed shape while being written";
        return false;
      }
      at = &(*items)[step.at];
    }
  }
  *at = value;
  if (!point.field->set(*point.owner, whole)) {
    why = "does not take " + describe_value(value);
    return false;
  }
  return true;
}

void for_each_scene_object(Runtime& runtime, const std::function<void(SceneObject&)>& fn) {
  // A lambda cannot name itself, so it is passed to itself as `self` to recurse.
  auto visit = [&](auto&& self, SceneObject& node) -> void {
    // Leaves out everything below a destroyed object, not just the object.
    if (node.destroyed()) {
      return;
    }
    fn(node);
    // Read after fn has run, so children that fn adds to this node are visited. The loop goes over
    // a copy, which stays valid if fn changes the node's list while a child is being visited.
    const auto children = node.children();
    for (const auto& child : children) {
      self(self, *child);
    }
  };
  for (SceneObject* root : runtime.all_roots()) {
    visit(visit, *root);
  }
}

}  // namespace tr
