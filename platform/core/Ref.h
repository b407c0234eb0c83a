#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

#include "platform/core/Entity.h"

namespace tr {

// Untyped core of a reference: a non-owning link to an entity that reads as empty once
// the entity has been freed. Reflection and template copying work on this.
class RefBase {
 public:
  RefBase() = default;

  [[nodiscard]] Entity* entity() const { return alive_.expired() ? nullptr : raw_; }
  [[nodiscard]] bool empty() const { return entity() == nullptr; }
  explicit operator bool() const { return !empty(); }

 protected:
  void bind(Entity* e) {
    raw_ = e;
    alive_ = e != nullptr ? e->weak() : std::weak_ptr<Entity>();
  }

 private:
  Entity* raw_ = nullptr;
  std::weak_ptr<Entity> alive_;
};

// A reference field: a scene object, a component or an asset. It never dangles; a
// destroyed target reads as null.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}           // NOLINT(google-explicit-constructor)
  Ref(T* target) { set(target); }  // NOLINT(google-explicit-constructor)

  void set(T* target) {
    target_ = target;
    bind(target);
  }
  Ref& operator=(T* target) {
    set(target);
    return *this;
  }

  [[nodiscard]] T* get() const { return entity() != nullptr ? target_ : nullptr; }
  T* operator->() const {
    assert(get() != nullptr && "dereferencing an empty reference");
    return get();
  }
  T& operator*() const { return *operator->(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* target_ = nullptr;
};

// The class-level `instance` reference of a manager component. Reads null once the
// component has been destroyed (its scene unloaded), so it can never dangle.
template <class T>
class Instance {
 public:
  Instance& operator=(T* component) {
    ref_.set(component);
    return *this;
  }
  Instance& operator=(std::nullptr_t) {
    ref_.set(nullptr);
    return *this;
  }
  [[nodiscard]] T* get() const { return ref_.get(); }
  T* operator->() const { return ref_.operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Instance& a, const T* b) { return a.get() == b; }

 private:
  Ref<T> ref_;
};

}  // namespace tr
