#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/core/Runtime.h"
#include "platform/render/Material.h"

namespace tr {

// One graphics quality preset. Level indices run 0..5; the current one is
// Runtime::globals().quality_level, which the settings screens switch.
struct QualityLevel {
  std::string_view name;
  float resolution_scale = 1.0F;  // share of the window's pixels rendered
  bool shadows = false;
  int shadow_resolution = 0;     // texels on a side of the shadow map
  float shadow_distance = 0.0F;  // shadows drawn up to this far from the camera
  float draw_distance = 0.0F;    // nothing farther than this (or the camera's far clip) is drawn
  // The 3D pass's picture goes through an edge filter on its way to the window,
  // smoothing the steps along its outlines.
  bool smooth_edges = false;
  int point_lights = 0;  // point lights (vehicle lights) shading pixels, the nearest first
  // At night (a sun too dim to cast a shadow worth drawing) the shadow map is skipped
  // and its share of the frame goes to this many point lights (head lights, street
  // lights), those nearest the part of the view ahead of the camera first.
  int night_point_lights = 0;
};

// A sun whose brightest channel is below this makes a night.
inline constexpr float kNightSunRadiance = 0.25F;

inline constexpr int kQualityLevelCount = 6;

// The presets, cheapest first; each level changes at least one thing on screen
// against its neighbours.
[[nodiscard]] const std::array<QualityLevel, kQualityLevelCount>& quality_levels();
// The preset of an index, clamped into 0..5.
[[nodiscard]] const QualityLevel& quality_level(int index);
// The preset in force: that of Runtime::globals().quality_level, with the features
// the adaptation has given up (Runtime::globals().quality_steps) taken out.
[[nodiscard]] QualityLevel current_quality(Runtime& runtime);
// Switches the quality level; a new level starts without adaptation steps. An index
// outside 0..5 logs an error and changes nothing (false).
bool set_quality_level(Runtime& runtime, int index);

// The sky behind the scene: a vertical gradient from `bottom` through `horizon` to
// `top`, or, when `material` is set, that material (its colour and main texture)
// instead.
struct SkyMaterial {
  Color top{0.23F, 0.45F, 0.82F, 1.0F};
  Color horizon{0.74F, 0.84F, 0.94F, 1.0F};
  Color bottom{0.36F, 0.34F, 0.31F, 1.0F};
  std::shared_ptr<Material> material;
};

// The scene-wide look the renderer reads each frame: the sky and the ambient light.
// One per runtime (Runtime::system<RenderSettings>()); it keeps its state across scene
// changes, like the quality level.
class RenderSettings final : public System {
 public:
  [[nodiscard]] const SkyMaterial& sky() const { return sky_; }
  void set_sky(SkyMaterial sky) { sky_ = std::move(sky); }
  // Draws the sky with this material (held by the settings); null returns to the gradient.
  void set_sky_material(std::shared_ptr<Material> material) { sky_.material = std::move(material); }
  [[nodiscard]] Material* sky_material() const { return sky_.material.get(); }

  Color ambient_light{0.35F, 0.37F, 0.42F, 1.0F};

 private:
  SkyMaterial sky_;
};

}  // namespace tr
