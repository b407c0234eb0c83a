#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/Math.h"
#include "platform/desktop/GlObjects.h"

namespace tr {

// The most point lights a lit draw takes (the shader's arrays are this long).
inline constexpr int kMaxPointLights = 4;

// Features a lit variant is compiled with (see SceneShaders.h). With kPoints, the two
// bits from kPointCountShift hold the number of point lights less one.
enum LitFeature : unsigned { kTextured = 1, kShadowed = 2, kPcf4 = 4, kPoints = 8, kProjector = 16, kTranslucent = 32 };
inline constexpr unsigned kPointCountShift = 6;
inline constexpr unsigned kPointCountBits = 3U << kPointCountShift;
// Every combination of the bits above has a slot of its own.
inline constexpr unsigned kLitVariants = 256;

// The uniforms of every lit variant, by index into LitVariant::at.
enum LitUniform : std::size_t {
  kViewProj,
  kToSun,
  kMain,
  kAmbient,
  kSunColor,
  kFogColor,
  kFog,
  kPointPositions,
  kPointColors,
  kShadowMap,
  kShadowMatrix,
  kShadow,
  kShadowLift,
  kProjectorMap,
  kProjectorMatrix,
  kProjectorColor,
  kLitUniformCount
};

// One compiled variant of the lit program and its uniforms.
struct LitVariant {
  GlProgram program;
  std::array<glapi::Int, kLitUniformCount> at{};  // uniform locations, by LitUniform
  std::uint64_t frame = 0;                        // the frame whose shared uniforms it holds
  bool failed = false;
  bool warm = false;  // drawn with once: the GL has compiled it for the pass's state
};

// The lit programs' uniforms shared by every draw of a frame.
struct LitFrame {
  glm::mat4 view_proj{1.0F};
  Vec3 to_sun{0.0F, 1.0F, 0.0F};
  Vec3 sun_color{0.0F};
  Vec3 ambient{0.0F};
  Vec3 fog_color{0.0F};
  Vec2 fog{0.0F};
  int points = 0;
  std::array<float, 4 * kMaxPointLights> point_positions{};  // xyz, 1 / range
  std::array<float, 4 * kMaxPointLights> point_colors{};     // rgb, unused
  glm::mat4 shadow_matrix{1.0F};
  glm::vec4 shadow{0.0F};
  float shadow_lift = 0.0F;  // metres out along the normal the map is read from
  glm::mat4 projector_matrix{1.0F};
  glm::vec4 projector_color{1.0F};
};

// The features of a frame: its point lights (0..kMaxPointLights), the shadow map and
// its four taps, the projector.
[[nodiscard]] unsigned lit_frame_features(int points, bool shadowed, bool pcf4, bool projector);
// The features one draw of a frame uses: the frame's, less the shadow map outside the
// shadowed distance and the point lights outside their reach, plus its texture and
// its blending.
[[nodiscard]] unsigned lit_draw_features(unsigned frame_features, bool receive_shadows, bool point_lit, bool textured,
                                         bool translucent);

// The lit program's variants, compiled when first needed, and the frame's uniforms
// they share. A software GL pays for a disabled branch as much as for a taken one, so
// each set of features gets a program of its own.
class LitPrograms {
 public:
  // Builds the plainest variant, which every refused one falls back to; false when
  // even that one does not build (logged).
  [[nodiscard]] bool init();

  // Starts frame `number`: variants load the shared uniforms (frame()) again at their
  // first use in it.
  void begin_frame(std::uint64_t number) { frame_number_ = number; }
  [[nodiscard]] LitFrame& frame() { return frame_; }

  // The slot of `features`, built or not: for telling whether it is the one bound.
  [[nodiscard]] const LitVariant* slot(unsigned features) const { return &variants_[features % kLitVariants]; }
  // Binds the variant for `features` (the plainest one when the GL refuses it), with
  // the frame's shared uniforms; null when not even the plainest one builds.
  LitVariant* use(unsigned features);

  // Draws nothing, visibly, with the variants a frame with `frame_features` may come
  // to use (up to `max_points` point lights) and has not used yet, a few each frame: a
  // software GL compiles a program for its state at its first draw, which would
  // otherwise stall whichever frame first shows a new combination (a texture in reach
  // of a light, a see-through pane in shadow). `draw_nothing` makes one such draw with
  // the bound program, blended when its argument is true.
  void warm_up(unsigned frame_features, int max_points, const std::function<void(bool translucent)>& draw_nothing);

 private:
  [[nodiscard]] LitVariant* build(unsigned features);

  std::array<LitVariant, kLitVariants> variants_;
  LitFrame frame_;
  std::uint64_t frame_number_ = 0;
};

}  // namespace tr
