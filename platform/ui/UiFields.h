#pragma once

#include <functional>
#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// Reflection for values the core has no field kind for, and for fields whose setter
// must check its value. Flat 2D values travel as Vec3 with z = 0, so scene files write
// them as [x, y, 0] and the harness reads them as three numbers.
template <class T, class Get, class Set>
FieldInfo vec2_property(std::string name, Get get, Set set) {
  FieldInfo f;
  f.name = std::move(name);
  f.kind = FieldKind::Vec3;
  f.get = [get](const Component& c) {
    const Vec2 v = get(static_cast<const T&>(c));
    return Value(Vec3(v.x, v.y, 0.0F));
  };
  f.set = [set](Component& c, const Value& v) {
    if (!v.is<Vec3>()) {
      return false;
    }
    const Vec3 p = v.as<Vec3>();
    set(static_cast<T&>(c), Vec2(p.x, p.y));
    return true;
  };
  f.remap = [](Component&, const std::function<Entity*(Entity*)>&) {};
  return f;
}

template <class T>
FieldInfo vec2_field(std::string name, Vec2 T::*member) {
  return vec2_property<T>(
      std::move(name), [member](const T& c) { return c.*member; }, [member](T& c, const Vec2& v) { c.*member = v; });
}

template <class T, class Get, class Set>
FieldInfo float_property(std::string name, Get get, Set set) {
  FieldInfo f;
  f.name = std::move(name);
  f.kind = FieldKind::Float;
  f.get = [get](const Component& c) { return Value(get(static_cast<const T&>(c))); };
  f.set = [set](Component& c, const Value& v) {
    if (v.is<float>()) {
      set(static_cast<T&>(c), v.as<float>());
      return true;
    }
    if (v.is<std::int32_t>()) {
      set(static_cast<T&>(c), static_cast<float>(v.as<std::int32_t>()));
      return true;
    }
    return false;
  };
  f.remap = [](Component&, const std::function<Entity*(Entity*)>&) {};
  return f;
}

}  // namespace tr
