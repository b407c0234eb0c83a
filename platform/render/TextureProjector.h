#pragma once

#include <optional>

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace tr {

// Casts its material's main texture, tinted by the material's colour, along its
// object's forward axis onto whatever lies inside its volume, like a slide projector;
// the renderer shows it on the surfaces there (a brush preview, a decal footprint).
// Orthographic by default: the volume is a box 2 × orthographic_size high and
// aspect_ratio times as wide, from near_clip to far_clip in front of the object.
class TextureProjector final : public ComponentOf<TextureProjector> {
 public:
  static void describe(Describe<TextureProjector>& d);

  [[nodiscard]] Texture* texture() const { return material.get() != nullptr ? material->main_texture() : nullptr; }
  [[nodiscard]] Color color() const { return material.get() != nullptr ? material->color : Color::white(); }

  [[nodiscard]] glm::mat4 view_matrix() const;
  [[nodiscard]] glm::mat4 projection_matrix() const;
  // Where on the projected texture a world point lies (0..1 each way), or nothing when
  // the point is outside the projector's volume.
  [[nodiscard]] std::optional<Vec2> uv_at(const Vec3& world) const;

  Ref<Material> material;
  bool orthographic = true;
  float orthographic_size = 1.0F;  // half the height of the projected area
  float field_of_view = 30.0F;     // vertical, degrees, when not orthographic
  float aspect_ratio = 1.0F;
  float near_clip = 0.1F;
  float far_clip = 100.0F;
};

}  // namespace tr
