#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace tr {

class RecordInfo;
struct Value;

// The value of a plain record field (a struct of fields declared with describe_record):
// its members' values in declaration order.
struct RecordValue {
  const RecordInfo* info = nullptr;
  std::vector<Value> members;
};

// A field's value seen through reflection: what scene files set, what the automation
// harness reads and compares, what template copies remap (references).
struct Value {
  using Array = std::vector<Value>;
  std::variant<std::monostate, std::int32_t, float, bool, std::string, Color, Vec3, Entity*, Array, RecordValue> data;

  Value() = default;
  template <class T>
  Value(T v) : data(std::move(v)) {}  // NOLINT(google-explicit-constructor)

  template <class T>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<T>(data);
  }
  template <class T>
  [[nodiscard]] const T& as() const {
    return std::get<T>(data);
  }
  [[nodiscard]] bool empty() const { return is<std::monostate>(); }
};

// The optional argument of a handler bound to a button or an animation event.
using HandlerArg = std::variant<std::monostate, std::int32_t, std::string>;

[[nodiscard]] std::string describe_value(const Value& value);
[[nodiscard]] std::string describe_arg(const HandlerArg& arg);

}  // namespace tr
