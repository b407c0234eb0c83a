#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Frustum.h"

namespace tr {

// Marks an object whose children are a fixed part of the scene (a city block: its
// pavement, buildings, trees and lamps) that the renderer may skip as a whole. The
// renderer tests the block's bounding sphere against the view before it walks the
// children, so a block behind the camera or past the draw distance costs one test
// instead of one per piece. The sphere is in the object's own frame; what is put
// under the block must stay inside it (the renderer grows it to take in any piece it
// finds outside when it does walk the block, but a skipped block is not looked into).
class CullBlock final : public ComponentOf<CullBlock> {
 public:
  static void describe(Describe<CullBlock>& d);

  // What a block is tested against in one frame.
  struct View {
    Frustum frustum;
    Vec3 eye{0.0F};
    float far = 0.0F;  // the draw distance
    // How far past the view the block may lie and still matter: the reach of the
    // lights in it, so a lamp just outside the view still lights what is inside.
    float margin = 0.0F;
    // The sun's shadow map, when there is one: a block outside the view whose pieces
    // lie over the map's square still casts shadows into it.
    bool shadows = false;
    glm::mat4 light_matrix{1.0F};
    float shadow_radius = 1.0F;  // half the side of the map's square, in world units
  };

  // Whether a block with this world-space bounding sphere is walked this frame.
  [[nodiscard]] static bool seen(const Vec3& world_center, float world_radius, const View& view);

  // Grows the sphere (in the object's frame) to hold a point.
  void take_in(const Vec3& local_point, float point_radius);

  Vec3 center{0.0F};
  float radius = 0.0F;  // 0: not known yet; the block is always walked
};

}  // namespace tr
