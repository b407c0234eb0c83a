/*
 * Narrows Bullet's overlap candidates down to exact pairs of trigger and collider slots, then
 * merges them with the previous step's pairs to append events. Both lists must be sorted for the
 * merge; they swap at the end, and the drop methods only erase, which keeps the order.
 */
#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

// Triggers: which solids overlap each trigger after a step, and the enter, stay and exit
// events that follow from the step before.

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

// A pair left behind would later produce an event naming whatever the slot holds by then.
void PhysicsWorld::Impl::drop_pairs(std::uint32_t slot) {
  std::erase_if(previous_pairs, [slot](const PairKey& p) { return p.trigger == slot || p.other == slot; });
}

void PhysicsWorld::Impl::drop_pairs_of_ignored_layers() {
  std::erase_if(previous_pairs, [this](const PairKey& p) {
    return !layers_collide(colliders[p.trigger].layer, colliders[p.other].layer);
  });
}

void PhysicsWorld::Impl::evaluate_triggers() {
  current_pairs.clear();
  for (const std::uint32_t trigger_slot : triggers) {
    const ColliderRecord& trigger = colliders[trigger_slot];
    const auto* ghost = static_cast<const btGhostObject*>(trigger.object.get());
    const auto& trigger_shape = *static_cast<const btConvexShape*>(trigger.shape.get());
    const btTransform& trigger_frame = ghost->getWorldTransform();
    // The ghost's list is based on bounding boxes, so each entry is only a candidate until
    // convex_overlap() confirms it.
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      const ObjectTag* other = tag_of(ghost->getOverlappingObject(i));
      if (other == nullptr || other->kind != ObjectKind::Body || other->body == trigger.body) {
        continue;
      }
      const BodyRecord& b = bodies[other->body];
      const btTransform& body_frame = b.rigid->getWorldTransform();
      for (std::size_t child = 0; child < b.children.size(); ++child) {
        const std::uint32_t slot = b.children[child];
        const ColliderRecord& c = colliders[slot];
        if (!layers_collide(trigger.layer, c.layer)) {
          continue;
        }
        // Entry i of children and child i of the compound must be the same collider, as one index
        // serves both.
        const btTransform child_frame = body_frame * b.compound->getChildTransform(int(child));
        if (convex_overlap(trigger_shape, trigger_frame, *static_cast<const btConvexShape*>(c.shape.get()),
                           child_frame)) {
          current_pairs.push_back({trigger_slot, slot});
        }
      }
    }
  }
  std::sort(current_pairs.begin(), current_pairs.end());

  auto emit = [this](TriggerPhase phase, const PairKey& key) {
    events.push_back({phase, collider_id(key.trigger), collider_id(key.other)});
  };
  std::size_t i = 0;
  std::size_t j = 0;
  // Walks both sorted lists together, taking the smaller key first. With previous keys 1, 3 and
  // current keys 3, 5 it emits Exit for 1, Stay for 3 and Enter for 5.
  while (i < previous_pairs.size() || j < current_pairs.size()) {
    if (j == current_pairs.size() || (i < previous_pairs.size() && previous_pairs[i] < current_pairs[j])) {
      emit(TriggerPhase::Exit, previous_pairs[i++]);
    } else if (i == previous_pairs.size() || current_pairs[j] < previous_pairs[i]) {
      emit(TriggerPhase::Enter, current_pairs[j++]);
    } else {
      emit(TriggerPhase::Stay, current_pairs[j]);
      ++i;
      ++j;
    }
  }
  previous_pairs.swap(current_pairs);
}

const std::vector<TriggerEvent>& PhysicsWorld::trigger_events() const { return impl_->events; }

}  // namespace tr
