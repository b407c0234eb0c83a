#pragma once

#include "platform/core/Reflection.h"

namespace tr {

enum class LightKind { Directional = 0, Point = 1 };

// A light. A directional light (the sun) shines along its object's forward axis from
// infinitely far; a point light shines from its object's position out to `range`.
// Disabling the component switches it off.
class Light final : public ComponentOf<Light> {
 public:
  static void describe(Describe<Light>& d);

  // Enabled, on an active object and with some intensity.
  [[nodiscard]] bool shining() const { return intensity > 0.0F && active_and_enabled(); }
  [[nodiscard]] Vec3 direction() const { return object().forward(); }
  // The light's colour scaled by its intensity, as a shader adds it up.
  [[nodiscard]] Vec3 radiance() const { return Vec3(color.r, color.g, color.b) * intensity; }

  LightKind kind = LightKind::Directional;
  Color color = Color::white();
  float intensity = 1.0F;
  float range = 10.0F;
  bool cast_shadows = false;
};

}  // namespace tr
