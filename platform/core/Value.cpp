/*
 * Turns reflected values and handler arguments into short readable text. describe_value visits the
 * variant and calls itself for the elements of arrays and records, so nested values print nested.
 * An entity prints as the scene path of the object it is or belongs to, and describe_arg gives an
 * empty string when there is no argument.
 */
#include "platform/core/Value.h"

#include <charconv>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace tr {

namespace {

std::string shortest(float value) {
  // The shortest decimal text that reads back as the same float, in every locale: 0.1F gives 0.1,
  // where std::to_string gives 0.100000.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::string describe_value(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return shortest(v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    // The quotes keep the string "5" apart from the number 5.
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(const Color& c) const {
      return shortest(c.r) + " " + shortest(c.g) + " " + shortest(c.b) + " " + shortest(c.a);
    }
    std::string operator()(const Vec3& v) const { return shortest(v.x) + " " + shortest(v.y) + " " + shortest(v.z); }
    std::string operator()(Entity* e) const {
      if (e == nullptr) {
        return "none";
      }
      if (auto* object = dynamic_cast<SceneObject*>(e)) {
        return object->path();
      }
      // A component prints its owner's path, so two components of one object read the same.
      if (auto* component = dynamic_cast<Component*>(e)) {
        return component->object().path();
      }
      return "asset";
    }
    std::string operator()(const Value::Array& a) const {
      std::string out = "[";
      for (std::size_t i = 0; i < a.size(); ++i) {
        out += (i > 0 ? ", " : "") + describe_value(a[i]);
      }
      return out + "]";
    }
    std::string operator()(const RecordValue& r) const {
      std::string out = "{";
      for (std::size_t i = 0; i < r.members.size(); ++i) {
        // Without info, or with more values than the info has members, the name becomes ? instead
        // of a read past the list.
        const std::string name = r.info != nullptr && i < r.info->members().size() ? r.info->members()[i].name : "?";
        out += (i > 0 ? ", " : "") + name + ": " + describe_value(r.members[i]);
      }
      return out + "}";
    }
  };
  return std::visit(Visitor{}, value.data);
}

std::string describe_arg(const HandlerArg& arg) {
  if (std::holds_alternative<std::int32_t>(arg)) {
    return std::to_string(std::get<std::int32_t>(arg));
  }
  if (std::holds_alternative<std::string>(arg)) {
    return "\"" + std::get<std::string>(arg) + "\"";
  }
  return "";
}

}  // namespace tr
