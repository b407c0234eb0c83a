#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Value.h"

namespace tr {

class TypeInfo;
class RecordInfo;
template <class T>
class DescribeRecord;
template <class T>
struct RecordTable;
template <class T>
const RecordTable<T>& record_table();

enum class FieldKind { Int, Float, Bool, String, Color, Vec3, ObjectRef, ComponentRef, AssetRef, Record, Custom };
enum class ArgKind { None, Int, String };

// One member of a plain record type.
struct RecordMember {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool is_array = false;
  const RecordInfo* record = nullptr;  // the member's record type, for Record members
};

// A plain record type (a struct held by value in a component's field, such as one
// page of a paged list), declared once by the struct's static describe_record().
// Its values travel as RecordValue, members in declaration order.
class RecordInfo {
 public:
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<RecordMember>& members() const { return members_; }
  // The member's position, or -1.
  [[nodiscard]] int index_of(std::string_view member) const {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (members_[i].name == member) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // True when a member (or a member of a nested record) references an entity.
  [[nodiscard]] bool holds_references() const;
  // A default-constructed record's value (what members missing from a scene file keep).
  [[nodiscard]] RecordValue make_default() const { return make_default_(); }

 private:
  template <class T>
  friend const RecordTable<T>& record_table();
  template <class T>
  friend class DescribeRecord;
  std::string name_;
  std::vector<RecordMember> members_;
  std::function<RecordValue()> make_default_;
};

// One declared field of a component type.
struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool is_array = false;
  const RecordInfo* record = nullptr;  // the field's record type, for Record fields
  std::function<Value(const Component&)> get;
  // Sets the field from a value of the matching kind (references as Entity*; a scene
  // object for a component reference means that object's component of the field's
  // type). False when the value does not fit.
  std::function<bool(Component&, const Value&)> set;
  // Replaces every reference the field holds by map(reference); used by template copies.
  std::function<void(Component&, const std::function<Entity*(Entity*)>&)> remap;
};

// One declared handler or operation. Buttons and animation events bind handlers with
// no argument or one integer or string argument (`arg`); operations called from code
// or the harness may take several (`params`).
struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::vector<ArgKind> params;
  // Calls with one bound argument (a missing or mistyped one reads as 0 or "").
  std::function<void(Component&, const HandlerArg&)> invoke;
  // Calls with one argument per parameter, each of its parameter's kind.
  std::function<void(Component&, const std::vector<HandlerArg>&)> invoke_all;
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
  // The class's static instance (its class-level `instance`) when the class has one:
  // the component it refers to now, or null.
  [[nodiscard]] bool has_instance() const { return static_cast<bool>(instance_); }
  [[nodiscard]] Component* instance() const { return instance_ ? instance_() : nullptr; }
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
  std::function<Component*()> instance_;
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
  static constexpr FieldKind kind = std::is_same_v<T, SceneObject>    ? FieldKind::ObjectRef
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

// Plain record types: structs with a static describe_record(DescribeRecord<T>&).
template <class T>
concept RecordType = requires(DescribeRecord<T>& d) {
  T::describe_record(d);
};

// Member accessors of a record type, built once from T::describe_record.
template <class T>
struct RecordTable {
  RecordInfo info;
  std::vector<std::function<Value(const T&)>> get;
  std::vector<std::function<bool(T&, const Value&)>> set;
  std::vector<std::function<void(T&, const std::function<Entity*(Entity*)>&)>> remap;
};

template <class T>
const RecordTable<T>& record_table();

template <class F>
const RecordInfo* record_info_of() {
  if constexpr (RecordType<F>) {
    return &record_table<F>().info;
  } else {
    return nullptr;
  }
}

template <RecordType T>
struct FieldTraits<T> {
  static constexpr FieldKind kind = FieldKind::Record;
  static Value get(const T& v) {
    const RecordTable<T>& table = record_table<T>();
    RecordValue out{&table.info, {}};
    out.members.reserve(table.get.size());
    for (const auto& g : table.get) {
      out.members.push_back(g(v));
    }
    return out;
  }
  // All members or nothing: a value that does not fit leaves the record unchanged.
  static bool set(T& v, const Value& value) {
    const RecordTable<T>& table = record_table<T>();
    if (!value.is<RecordValue>() || value.as<RecordValue>().info != &table.info ||
        value.as<RecordValue>().members.size() != table.set.size()) {
      return false;
    }
    T next = v;
    const auto& members = value.as<RecordValue>().members;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!table.set[i](next, members[i])) {
        return false;
      }
    }
    v = std::move(next);
    return true;
  }
  static void remap(T& v, const std::function<Entity*(Entity*)>& map) {
    for (const auto& r : record_table<T>().remap) {
      r(v, map);
    }
  }
};

// The builder a record type's describe_record() fills in:
//
//   struct MissionPage {
//     std::vector<Ref<SceneObject>> Missions;
//     static void describe_record(DescribeRecord<MissionPage>& d) {
//       d.name("MissionPage").field("Missions", &MissionPage::Missions);
//     }
//   };
template <class T>
class DescribeRecord {
 public:
  explicit DescribeRecord(RecordTable<T>& table) : table_(table) {}
  DescribeRecord& name(std::string record_name) {
    table_.info.name_ = std::move(record_name);
    return *this;
  }
  template <class F>
  DescribeRecord& field(std::string member_name, F T::*member);

 private:
  RecordTable<T>& table_;
};

template <class T>
const RecordTable<T>& record_table() {
  static const RecordTable<T> table = [] {
    RecordTable<T> built;
    DescribeRecord<T> d(built);
    T::describe_record(d);
    built.info.make_default_ = [] { return FieldTraits<T>::get(T{}).template as<RecordValue>(); };
    return built;
  }();
  return table;
}

template <class T>
constexpr bool kIsVector = false;
template <class T>
constexpr bool kIsVector<std::vector<T>> = true;

// The record type of a field of type F or of its elements, or null.
template <class F>
const RecordInfo* field_record_info() {
  if constexpr (kIsVector<F>) {
    return record_info_of<typename F::value_type>();
  } else {
    return record_info_of<F>();
  }
}

template <class T>
template <class F>
DescribeRecord<T>& DescribeRecord<T>::field(std::string member_name, F T::*member) {
  using Traits = FieldTraits<F>;
  table_.info.members_.push_back(
      RecordMember{std::move(member_name), Traits::kind, kIsVector<F>, field_record_info<F>()});
  table_.get.push_back([member](const T& r) { return Traits::get(r.*member); });
  table_.set.push_back([member](T& r, const Value& v) { return Traits::set(r.*member, v); });
  table_.remap.push_back([member](T& r, const std::function<Entity*(Entity*)>& map) { Traits::remap(r.*member, map); });
  return *this;
}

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
    f.record = field_record_info<F>();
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

  // A handler or operation taking any number of integer or string parameters.
  template <class R, class... A>
  Describe& handler(std::string handler_name, R (T::*method)(A...)) {
    static_assert(((std::is_same_v<A, std::int32_t> || std::is_same_v<A, std::string>)&&...),
                  "handler parameters are std::int32_t or std::string");
    HandlerInfo h;
    h.name = std::move(handler_name);
    h.params = {arg_kind<A>()...};
    h.arg = h.params.size() == 1 ? h.params.front() : ArgKind::None;
    h.invoke = [method](Component& c, [[maybe_unused]] const HandlerArg& arg) {
      T& self = static_cast<T&>(c);
      call(self, [&] { return (self.*method)(arg_as<A>(arg)...); });
    };
    h.invoke_all = [method](Component& c, const std::vector<HandlerArg>& args) {
      invoke_with(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
    };
    info_.handlers_.push_back(std::move(h));
    return *this;
  }

 private:
  template <class R, class... A, std::size_t... I>
  static void invoke_with(T& self, R (T::*method)(A...), [[maybe_unused]] const std::vector<HandlerArg>& args,
                          std::index_sequence<I...>) {
    call(self, [&] { return (self.*method)(arg_as<A>(I < args.size() ? args[I] : HandlerArg{})...); });
  }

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
  template <class A>
  static constexpr ArgKind arg_kind() {
    return std::is_same_v<A, std::int32_t> ? ArgKind::Int : ArgKind::String;
  }
  template <class A>
  static A arg_as(const HandlerArg& arg) {
    if constexpr (std::is_same_v<A, std::int32_t>) {
      return std::holds_alternative<std::int32_t>(arg) ? std::get<std::int32_t>(arg) : 0;
    } else {
      return std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string();
    }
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
    if constexpr (requires {
                    { T::instance.get() } -> std::convertible_to<const T*>;
                  }) {
      info_.instance_ = [] { return static_cast<Component*>(T::instance.get()); };
    }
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
