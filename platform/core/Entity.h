#pragma once

#include <memory>

namespace tr {

// Common base of everything a reference field can point at (scene objects, components,
// assets). Entities are always owned through shared_ptr so that references held
// elsewhere can see when the entity has gone (see Ref and Instance).
class Entity : public std::enable_shared_from_this<Entity> {
 public:
  Entity() = default;
  // Copies never share identity: a copied entity is a new one.
  Entity(const Entity&) : std::enable_shared_from_this<Entity>() {}
  Entity& operator=(const Entity&) { return *this; }
  virtual ~Entity() = default;

  [[nodiscard]] std::weak_ptr<Entity> weak() { return weak_from_this(); }
  [[nodiscard]] std::weak_ptr<const Entity> weak() const { return weak_from_this(); }
};

}  // namespace tr
