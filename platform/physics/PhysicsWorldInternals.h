#pragma once

#include <cstdint>

#include "platform/physics/PhysicsTypes.h"

// For the physics layer's own classes only (VehicleModel): reach the engine objects
// behind a PhysicsWorld's handles. Engine types are only named here, never defined;
// their headers stay inside the layer's .cpp files.

class btDynamicsWorld;
class btRigidBody;

namespace tr {

class PhysicsWorld;

// Something bound to one body of a world (a vehicle on its chassis). The world calls
// on_body_lost() when that body or the world itself is destroyed, while the engine
// world is still alive, so the attachment can take its engine objects out of it.
class BodyAttachment {
 public:
  virtual void on_body_lost() = 0;

 protected:
  BodyAttachment() = default;
  BodyAttachment(const BodyAttachment&) = default;
  BodyAttachment& operator=(const BodyAttachment&) = default;
  ~BodyAttachment() = default;
};

struct PhysicsWorldInternals {
  [[nodiscard]] static btDynamicsWorld& engine_world(PhysicsWorld& world);
  // Null for static bodies and stale handles. The object stays the same for the
  // body's whole life (kinematic switches and collider changes keep it).
  [[nodiscard]] static btRigidBody* engine_body(PhysicsWorld& world, BodyId body);
  // Layers the body's enabled solid colliders collide with.
  [[nodiscard]] static std::uint32_t body_collision_mask(const PhysicsWorld& world, BodyId body);
  // Returns false (and attaches nothing) for stale handles.
  static bool attach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment);
  static void detach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment);
};

}  // namespace tr
