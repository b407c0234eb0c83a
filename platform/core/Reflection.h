#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Value.h"

namespace tr {

class TypeInfo;

enum class FieldKind { Int, Float, Bool, String, Color, Vec3, ObjectRef, ComponentRef, AssetRef, Custom };
enum class ArgKind { None, Int, String };

// One declared field of a component type.
struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool is_array = false;
  std::function<Value(const Component&)> get;
  // Sets the field from a value of the matching kind (references as Entity*; a scene
  // object for a component reference means that object's component of the field's
  // type). False when the value does not fit.
  std::function<bool(Component&, const Value&)> set;
  // Replaces every reference the field holds by map(reference); used by template copies.
  std::function<void(Component&, const std::function<Entity*(Entity*)>&)> remap;
};

// One declared handler or operation: no argument, or one integer or string argument.
struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const HandlerArg&)> invoke;
};

// Everything the runtime knows about a component type, declared once by the type's
// static describe() function.
class TypeInfo {
 public:
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<FieldInfo>& fields() const { return fields_; }
  [[nodiscard]] const std::vector<HandlerInfo>& handlers() const { return handlers_; }
  [[nodiscard]] const FieldInfo* field(std::string_view name) const;
  [[nodiscard]] const HandlerInfo* handler(std::string_view name) const;
  // Null for a type without a default constructor.
  [[nodiscard]] std::shared_ptr<Component> create() const { return create_ ? create_() : nullptr; }
  [[nodiscard]] std::shared_ptr<Component> clone(const Component& source) const { return clone_(source); }
  [[nodiscard]] bool has_frame() const { return has_frame_; }
  [[nodiscard]] bool has_physics_step() const { return has_physics_step_; }
  // True when `component` is of this type or derives from it.
  [[nodiscard]] bool matches(const Component& component) const { return is_instance_(component); }

 private:
  template <class T>
  friend class Describe;

  std::string name_;
  std::vector<FieldInfo> fields_;
  std::vector<HandlerInfo> handlers_;
  std::function<std::shared_ptr<Component>()> create_;
  std::function<std::shared_ptr<Component>(const Component&)> clone_;
  std::function<bool(const Component&)> is_instance_;
  bool has_frame_ = false;
  bool has_physics_step_ = false;
};

// How a C++ field type maps to a reflected kind.
template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<std::int32_t> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Value get(const std::int32_t& v) { return v; }
  static bool set(std::int32_t& v, const Value& value) {
    if (value.is<std::int32_t>()) {
      v = value.as<std::int32_t>();
      return true;
    }
    return false;
  }
  static void remap(std::int32_t&, const std::function<Entity*(Entity*)>&) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Value get(const E& v) { return static_cast<std::int32_t>(v); }
  static bool set(E& v, const Value& value) {
    if (value.is<std::int32_t>()) {
      v = static_cast<E>(value.as<std::int32_t>());
      return true;
    }
    return false;
  }
  static void remap(E&, const std::function<Entity*(Entity*)>&) {}
};

template <>
struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static Value get(const float& v) { return v; }
  static bool set(float& v, const Value& value) {
    if (value.is<float>()) {
      v = value.as<float>();
      return true;
    }
    if (value.is<std::int32_t>()) {
      v = static_cast<float>(value.as<std::int32_t>());
      return true;
    }
    return false;
  }
  static void remap(float&, const std::function<Entity*(Entity*)>&) {}
};

template <class T, FieldKind K>
struct PlainFieldTraits {
  static constexpr FieldKind kind = K;
  static Value get(const T& v) { return v; }
  static bool set(T& v, const Value& value) {
    if (value.is<T>()) {
      v = value.as<T>();
      return true;
    }
    return false;
  }
  static void remap(T&, const std::function<Entity*(Entity*)>&) {}
};

template <>
struct FieldTraits<bool> : PlainFieldTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<Vec3> : PlainFieldTraits<Vec3, FieldKind::Vec3> {};

class Asset;

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr FieldKind kind = std::is_same_v<T, SceneObject>      ? FieldKind::ObjectRef
                                    : std::is_base_of_v<Component, T> ? FieldKind::ComponentRef
                                                                      : FieldKind::AssetRef;
  static Value get(const Ref<T>& v) { return static_cast<Entity*>(v.get()); }
  static T* resolve(Entity* entity) {
    if (entity == nullptr) {
      return nullptr;
    }
    if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* object = dynamic_cast<SceneObject*>(entity)) {
        return object->get_component<T>();
      }
    }
    return dynamic_cast<T*>(entity);
  }
  static bool set(Ref<T>& v, const Value& value) {
    if (value.is<std::monostate>()) {
      v = nullptr;
      return true;
    }
    if (!value.is<Entity*>()) {
      return false;
    }
    Entity* entity = value.as<Entity*>();
    T* target = resolve(entity);
    if (entity != nullptr && target == nullptr) {
      return false;
    }
    v = target;
    return true;
  }
  static void remap(Ref<T>& v, const std::function<Entity*(Entity*)>& map) {
    if (Entity* old = v.entity()) {
      Entity* mapped = map(old);
      if (mapped != old) {
        v = dynamic_cast<T*>(mapped);
      }
    }
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  using Element = FieldTraits<T>;
  static constexpr FieldKind kind = Element::kind;
  static Value get(const std::vector<T>& v) {
    Value::Array out;
    out.reserve(v.size());
    for (const auto& e : v) {
      out.push_back(Element::get(e));
    }
    return out;
  }
  static bool set(std::vector<T>& v, const Value& value) {
    if (!value.is<Value::Array>()) {
      return false;
    }
    std::vector<T> next;
    for (const auto& e : value.as<Value::Array>()) {
      T item{};
      if (!Element::set(item, e)) {
        return false;
      }
      next.push_back(std::move(item));
    }
    v = std::move(next);
    return true;
  }
  static void remap(std::vector<T>& v, const std::function<Entity*(Entity*)>& map) {
    for (auto& e : v) {
      Element::remap(e, map);
    }
  }
};

template <class T>
constexpr bool kIsVector = false;
template <class T>
constexpr bool kIsVector<std::vector<T>> = true;

// The builder a component type's describe() fills in:
//
//   void Splash::describe(Describe<Splash>& d) {
//     d.name("Splash");
//     d.field("loadScene", &Splash::loadScene);
//     d.handler("LoadScene", &Splash::LoadScene);
//   }
template <class T>
class Describe {
 public:
  explicit Describe(TypeInfo& info) : info_(info) {}

  Describe& name(std::string type_name) {
    info_.name_ = std::move(type_name);
    return *this;
  }

  template <class F>
  Describe& field(std::string field_name, F T::*member) {
    using Traits = FieldTraits<F>;
    FieldInfo f;
    f.name = std::move(field_name);
    f.kind = Traits::kind;
    f.is_array = kIsVector<F>;
    f.get = [member](const Component& c) { return Traits::get(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v) { return Traits::set(static_cast<T&>(c).*member, v); };
    f.remap = [member](Component& c, const std::function<Entity*(Entity*)>& map) {
      Traits::remap(static_cast<T&>(c).*member, map);
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A field whose reflection the type provides itself (button click bindings).
  Describe& custom_field(FieldInfo f) {
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  template <class R>
  Describe& handler(std::string handler_name, R (T::*method)()) {
    return add_handler(std::move(handler_name), ArgKind::None,
                       [method](T& c, const HandlerArg&) { call(c, [&] { return (c.*method)(); }); });
  }
  template <class R>
  Describe& handler(std::string handler_name, R (T::*method)(std::int32_t)) {
    return add_handler(std::move(handler_name), ArgKind::Int, [method](T& c, const HandlerArg& arg) {
      const std::int32_t value = std::holds_alternative<std::int32_t>(arg) ? std::get<std::int32_t>(arg) : 0;
      call(c, [&] { return (c.*method)(value); });
    });
  }
  template <class R>
  Describe& handler(std::string handler_name, R (T::*method)(std::string)) {
    return add_handler(std::move(handler_name), ArgKind::String, [method](T& c, const HandlerArg& arg) {
      std::string value = std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string();
      call(c, [&] { return (c.*method)(std::move(value)); });
    });
  }

 private:
  // An operation that returns a routine is started on its component when called.
  template <class Fn>
  static void call(T& c, Fn&& fn) {
    using R = std::invoke_result_t<Fn>;
    if constexpr (std::is_same_v<R, Routine>) {
      (void)c.start_routine(fn());
    } else {
      (void)fn();
    }
  }
  Describe& add_handler(std::string handler_name, ArgKind kind, std::function<void(T&, const HandlerArg&)> fn) {
    HandlerInfo h;
    h.name = std::move(handler_name);
    h.arg = kind;
    h.invoke = [fn = std::move(fn)](Component& c, const HandlerArg& arg) { fn(static_cast<T&>(c), arg); };
    info_.handlers_.push_back(std::move(h));
    return *this;
  }

  template <class U>
  friend const TypeInfo& type_of();

  void finish() {
    if constexpr (std::is_default_constructible_v<T>) {
      info_.create_ = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    }
    info_.clone_ = [](const Component& source) {
      return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(source)));
    };
    info_.is_instance_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    // A type that does not override a per-frame handler is left out of that walk.
    info_.has_frame_ = !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
    info_.has_physics_step_ = !std::is_same_v<decltype(&T::on_physics_step), void (Component::*)()>;
  }

  TypeInfo& info_;
};

// The type information of T, built once from T::describe.
template <class T>
const TypeInfo& type_of() {
  static const TypeInfo info = [] {
    TypeInfo built;
    Describe<T> d(built);
    T::describe(d);
    d.finish();
    return built;
  }();
  return info;
}

// Base of every concrete component type: supplies its reflected type.
template <class T>
class ComponentOf : public Component {
 public:
  [[nodiscard]] const TypeInfo& type() const override { return type_of<T>(); }
};

// Component types by name, for scene files and the automation harness.
class TypeRegistry {
 public:
  template <class T>
  void add() {
    add(type_of<T>());
  }
  void add(const TypeInfo& info);
  [[nodiscard]] const TypeInfo* find(std::string_view name) const;
  [[nodiscard]] std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace tr
