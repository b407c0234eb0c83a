/*
 * Finds the nearest solid collider along a line. The public call checks the ends and turns the
 * ignored body into a slot; the inner one runs the engine's ray test with a callback that filters
 * objects by tag, then refines a hit on a compound down to one child. The result is translated
 * back into handles and world units.
 */
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

// Queries of the world: line casts.

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

LineHit PhysicsWorld::Impl::line_cast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                      std::uint32_t ignored_body) const {
  struct Callback final : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    std::uint32_t mask;
    std::uint32_t ignored_body;
    std::uint32_t collider = kNone;
    btVector3 normal{0, 0, 0};

    Callback(const Impl& i, std::uint32_t m, std::uint32_t ignored) : impl(i), mask(m), ignored_body(ignored) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const ObjectTag* tag = tag_of(proxy);
      if (tag == nullptr || tag->kind == ObjectKind::Trigger) {
        return false;
      }
      // kNone means no body is ignored; without this test, free-standing colliders, whose tag also
      // holds kNone, would all be skipped.
      if (ignored_body != kNone && tag->body == ignored_body) {
        return false;
      }
      return (tag->layers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
      const ObjectTag* tag = tag_of(result.m_collisionObject);
      std::uint32_t slot = tag->collider;
      if (tag->kind == ObjectKind::Body) {
        // Children of a compound report their index as the triangle index.
        const BodyRecord& b = impl.bodies[tag->body];
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        if (child < 0 || std::size_t(child) >= b.children.size()) {
          // Returning the old fraction records nothing and leaves the ray's reach as it was, so
          // colliders behind are still found.
          return m_closestHitFraction;
        }
        slot = b.children[std::size_t(child)];
        // The body's tag merges its children's layers, so a body with children on layers 0 and 9
        // passes a mask for 9 alone. This check then drops a hit on the layer 0 child.
        if ((layer_bit(impl.colliders[slot].layer) & mask) == 0) {
          return m_closestHitFraction;
        }
      }
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = result.m_collisionObject;
      collider = slot;
      normal = normal_in_world ? result.m_hitNormalLocal
                               : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      // Shortens the ray to this hit, so later ones must be nearer.
      return result.m_hitFraction;
    }
  };

  LineHit hit;
  // A line without length has no direction to test and counts as a miss.
  if ((to - from).length2() <= btScalar(0)) {
    return hit;
  }
  Callback callback(*this, mask, ignored_body);
  world.rayTest(from, to, callback);
  if (callback.collider == kNone) {
    return hit;
  }
  const btScalar fraction = callback.m_closestHitFraction;
  hit.hit = true;
  // From x = 0 to x = 10, a fraction of 0.25 gives the point x = 2.5 and a distance of 2.5.
  hit.point = to_dvec3(from.lerp(to, fraction));
  hit.distance = double((to - from).length() * fraction);
  hit.normal = to_vec3(callback.normal.length2() > 0 ? callback.normal.normalized() : callback.normal);
  hit.collider = collider_id(callback.collider);
  const std::uint32_t body_slot = colliders[callback.collider].body;
  hit.body = body_slot == kNone ? BodyId{} : body_id(body_slot);
  return hit;
}

LineHit PhysicsWorld::line_cast(const glm::dvec3& from, const glm::dvec3& to, std::uint32_t layer_mask,
                                BodyId ignored_body) const {
  if (!is_finite(from) || !is_finite(to)) {
    report_error_once("physics", "line cast with non-finite ends ignored");
    return {};
  }
  const BodyRecord* ignored = impl_->body(ignored_body);
  // A stale handle ignores nothing.
  return impl_->line_cast(to_bt(from), to_bt(to), layer_mask, ignored != nullptr ? ignored_body.index - 1 : kNone);
}

}  // namespace tr
