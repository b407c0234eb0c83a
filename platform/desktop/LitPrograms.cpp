/*
 * Compiles the lit shader once per set of feature bits and keeps each result in a table indexed by
 * those bits. The two free functions work out the bits: first for the frame, then for a draw,
 * which may shed or add some. use() takes a draw's bits, builds the variant if needed, binds it
 * and loads the frame's shared uniforms once per frame. So begin_frame() and the filling of
 * frame() come before the frame's first use() or warm_up(). A variant that fails to build is
 * remembered as failed, and the one with no features stands in for it.
 */
#include "platform/desktop/LitPrograms.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "platform/desktop/SceneShaders.h"

namespace tr {

namespace {

constexpr std::array<const char*, kLitUniformCount> kLitUniformNames{
    "u_view_proj",      "u_to_sun", "u_main",        "u_ambient",       "u_sun_color",
    "u_fog_color",      "u_fog",    "u_points",      "u_point_colors",  "u_shadow_map",
    "u_shadow_matrix",  "u_shadow", "u_shadow_lift", "u_projector_map", "u_projector_matrix",
    "u_projector_color"};

// The shader's name for each feature bit.
constexpr std::array<std::pair<unsigned, const char*>, 6> kFeatureDefines{{{kTextured, "TEXTURED"},
                                                                           {kShadowed, "SHADOWED"},
                                                                           {kPcf4, "PCF4"},
                                                                           {kPoints, "POINTS"},
                                                                           {kProjector, "PROJECTOR"},
                                                                           {kTranslucent, "TRANSLUCENT"}}};

// The count is stored less one, so that 1 to 4 fit two bits: 3 lights give 8 | (2 << 6) = 136. No
// lights give 0, with the count bits clear too.
unsigned point_features(int points) {
  return points > 0 ? kPoints | (static_cast<unsigned>(points - 1) << kPointCountShift) : 0U;
}

}  // namespace

unsigned lit_frame_features(int points, bool shadowed, bool pcf4, bool projector) {
  unsigned features = point_features(points);
  if (shadowed) {
    features |= kShadowed | (pcf4 ? kPcf4 : 0U);
  }
  return features | (projector ? kProjector : 0U);
}

unsigned lit_draw_features(unsigned frame_features, bool receive_shadows, bool point_lit, bool textured,
                           bool translucent) {
  unsigned features = frame_features;
  // Bits that no longer matter go together with their feature, the tap bit with the shadow and the
  // count with the lights. Left behind, they would pick a separate slot for a program that shades
  // the same.
  if (!receive_shadows) {
    features &= ~(kShadowed | kPcf4);
  }
  if (!point_lit) {
    features &= ~(kPoints | kPointCountBits);
  }
  if (textured) {
    features |= kTextured;
  }
  if (translucent) {
    features |= kTranslucent;
  }
  return features;
}

bool LitPrograms::init() { return build(0) != nullptr; }

LitVariant* LitPrograms::build(unsigned features) {
  LitVariant& v = variants_[features % kLitVariants];
  // Each slot is tried once: a failed build is not repeated at every draw that asks for it.
  if (v.program || v.failed) {
    return v.program ? &v : nullptr;
  }
  // GLSL wants the version line ahead of everything else, so it starts the defines and these go in
  // front of both shader sources.
  std::string defines = "#version 330 core\n";
  for (const auto& [bit, name] : kFeatureDefines) {
    if ((features & bit) != 0) {
      // POINTS carries the number of lights, the other names just 1. For features 136 the count
      // bits hold 2, so the line reads "#define POINTS 3".
      const unsigned value = bit == kPoints ? ((features & kPointCountBits) >> kPointCountShift) + 1 : 1;
      defines += std::string("#define ") + name + " " + std::to_string(value) + "\n";
    }
  }
  v.program = make_program("lit " + std::to_string(features), defines + shaders::kLitVertex,
                           defines + shaders::kLitFragment, {});
  if (!v.program) {
    v.failed = true;
    return nullptr;
  }
  for (std::size_t i = 0; i < kLitUniformCount; ++i) {
    v.at[i] = uniform(v.program, kLitUniformNames[i]);
  }
  // Sampler units are part of the program's state and stay the same for its lifetime, so they are
  // set once here. The program has to be bound for that.
  gl.UseProgram(v.program.id());
  gl.Uniform1i(v.at[kMain], 0);
  gl.Uniform1i(v.at[kShadowMap], 1);
  gl.Uniform1i(v.at[kProjectorMap], 2);
  return &v;
}

LitVariant* LitPrograms::use(unsigned features) {
  LitVariant* v = build(features);
  if (v == nullptr) {
    // A variant the GL refuses falls back to the plainest one.
    v = build(0);
    if (v == nullptr) {
      return nullptr;
    }
  }
  gl.UseProgram(v->program.id());
  // Uniform values stay with their program, so one load serves all its draws in a frame. A change
  // to frame() after this point reaches the variant only at its first use in a later frame.
  if (v->frame != frame_number_) {
    v->frame = frame_number_;
    const LitFrame& f = frame_;
    set_uniform(v->at[kViewProj], f.view_proj);
    set_uniform(v->at[kToSun], f.to_sun);
    set_uniform(v->at[kSunColor], f.sun_color);
    set_uniform(v->at[kAmbient], f.ambient);
    set_uniform(v->at[kFogColor], f.fog_color);
    gl.Uniform2f(v->at[kFog], f.fog.x, f.fog.y);
    gl.Uniform4fv(v->at[kPointPositions], kMaxPointLights, f.point_positions.data());
    gl.Uniform4fv(v->at[kPointColors], kMaxPointLights, f.point_colors.data());
    set_uniform(v->at[kShadowMatrix], f.shadow_matrix);
    gl.Uniform4f(v->at[kShadow], f.shadow.x, f.shadow.y, f.shadow.z, f.shadow.w);
    gl.Uniform1f(v->at[kShadowLift], f.shadow_lift);
    set_uniform(v->at[kProjectorMatrix], f.projector_matrix);
    gl.Uniform4f(v->at[kProjectorColor], f.projector_color.r, f.projector_color.g, f.projector_color.b,
                 f.projector_color.a);
  }
  return v;
}

void LitPrograms::warm_up(unsigned frame_features, int max_points,
                          const std::function<void(bool translucent)>& draw_nothing) {
  using Clock = std::chrono::steady_clock;
  // Enough a frame to finish within a second or so, not so much that one frame drags.
  constexpr std::chrono::milliseconds kBudget{25};
  const auto start = Clock::now();
  // The loops follow what lit_draw_features can do to a frame's bits: shadows are kept or dropped
  // as a pair, while the projector stays as it is. With shadows on and 4 lights that makes 2 x 2 x
  // 2 x 5 = 40 variants. Without shadows the third loop meets the same slots twice, and the warm
  // flag skips the repeat.
  const unsigned shadow_bits = frame_features & (kShadowed | kPcf4);
  const unsigned projector = frame_features & kProjector;
  const int points = std::min(max_points, kMaxPointLights);
  for (const unsigned translucent : {0U, static_cast<unsigned>(kTranslucent)}) {
    for (const unsigned textured : {0U, static_cast<unsigned>(kTextured)}) {
      for (const unsigned shadowed : {0U, shadow_bits}) {
        for (int n = 0; n <= points; ++n) {
          const unsigned features = translucent | textured | shadowed | point_features(n) | projector;
          LitVariant& slot = variants_[features % kLitVariants];
          if (slot.warm || slot.failed) {
            continue;
          }
          // Checked between variants, so the last one begun may run past the budget. The next call
          // skips the slots already warm and goes on from there.
          if (Clock::now() - start > kBudget) {
            return;
          }
          if (use(features) != &slot) {
            slot.warm = true;  // it does not build; draws fall back to the plainest one
            continue;
          }
          draw_nothing(translucent != 0);
          slot.warm = true;
        }
      }
    }
  }
}

}  // namespace tr
