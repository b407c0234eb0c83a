#pragma once

// GLSL 3.30 sources of the scene renderer's programs. Attribute indices: 0 position,
// 1 normal, 2 texture coordinate, 3..6 the instance's model matrix columns, 7 the
// instance colour (its material's).

namespace tr::shaders {

// The lit program comes in variants, each compiled with only the features it uses
// (a software GL runs both sides of a branch, so a disabled feature still costs):
// TEXTURED samples the material's main texture, SHADOWED reads the sun's shadow map
// (with PCF4 four taps), POINTS adds that many point lights, PROJECTOR the texture
// projector's picture, TRANSLUCENT keeps the colour's alpha for blending.
//
// A software GL sets up every value passed from vertex to pixel for each triangle on
// one thread, so they are kept few. What varies linearly over a triangle is computed
// per vertex: the sun's diffuse term (the shapes' faces are flat, or smooth enough),
// the shadow map and projector coordinates (orthographic, or divided per pixel). The
// plainest variants get the colour already lit by the ambient light and the sun, one
// value in all; the depth along the view, which the fog and the shadows' fade follow
// (so a huge ground quad fogs right), comes from the pixel's own 1 / w.
inline constexpr const char* kLitVertex = R"(
#if defined(SHADOWED) || defined(POINTS)
#define SPLIT_LIGHT 1
#endif
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_to_sun;
#ifdef SPLIT_LIGHT
flat out vec4 v_color;           // the instance's colour: the same over every triangle
#ifdef SHADOWED
uniform mat4 u_shadow_matrix;
uniform float u_shadow_lift;     // a texel and a half of the map, in metres
out vec4 v_shadow;               // shadow map coordinates, and the sun's diffuse share in w
#else
out float v_sun;
#endif
#else
uniform vec3 u_ambient;
uniform vec3 u_sun_color;
out vec4 v_lit;                  // the colour lit by the ambient light and the sun; alpha
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef PROJECTOR
uniform mat4 u_projector_matrix;
out vec4 v_projector;
#endif
#ifdef POINTS
out vec3 v_world;
out vec3 v_normal;
#endif
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  mat3 m = mat3(model);
  // Normals of a rotated, non-uniformly scaled shape: R * S^-1 * n.
  vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-10));
  vec3 n = normalize(m * (a_normal / scale2));
  float sun = max(dot(n, u_to_sun), 0.0);
#ifdef TRANSLUCENT
  float alpha = a_color.a;
#else
  float alpha = 1.0;
#endif
#ifdef SPLIT_LIGHT
  v_color = vec4(a_color.rgb, alpha);
#ifdef SHADOWED
  // The map is read a texel and more to each side of the point (the filter's taps),
  // where a surface that slants away from the sun stands nearer the sun than the point
  // and would shadow it in specks. Reading from a texel and a half out along the normal
  // keeps the taps in front of the surface they lie on.
  vec3 lifted = world.xyz + n * u_shadow_lift;
  v_shadow = vec4((u_shadow_matrix * vec4(lifted, 1.0)).xyz, sun);
#else
  v_sun = sun;
#endif
#else
  v_lit = vec4(a_color.rgb * (u_ambient + u_sun_color * sun), alpha);
#endif
  gl_Position = u_view_proj * world;
#ifdef TEXTURED
  v_uv = a_uv;
#endif
#ifdef PROJECTOR
  v_projector = u_projector_matrix * world;
#endif
#ifdef POINTS
  v_world = world.xyz;
  v_normal = n;
#endif
}
)";

inline constexpr const char* kLitFragment = R"(
#if defined(SHADOWED) || defined(POINTS)
#define SPLIT_LIGHT 1
#endif
#ifdef SPLIT_LIGHT
flat in vec4 v_color;
#ifdef SHADOWED
in vec4 v_shadow;
#else
in float v_sun;
#endif
uniform vec3 u_ambient;
uniform vec3 u_sun_color;
#else
in vec4 v_lit;
#endif
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_main;
#endif
#ifdef SHADOWED
uniform sampler2DShadow u_shadow_map;
uniform vec4 u_shadow;           // texel size, shadowed distance, fade start, 1 / fade length
#endif
#ifdef PROJECTOR
in vec4 v_projector;
uniform sampler2D u_projector_map;
uniform vec4 u_projector_color;
#endif
#ifdef POINTS
in vec3 v_world;
in vec3 v_normal;
uniform vec4 u_points[4];        // xyz position, w 1 / range
uniform vec4 u_point_colors[4];
#endif
uniform vec3 u_fog_color;
uniform vec2 u_fog;              // start depth, 1 / (end - start)
out vec4 o_color;

void main() {
  // A perspective projection's w is the depth along the view.
  float depth = 1.0 / gl_FragCoord.w;
#ifdef SPLIT_LIGHT
  vec4 base = v_color;
#ifdef SHADOWED
  float sun = v_shadow.w;
#else
  float sun = v_sun;
#endif
#else
  vec4 base = v_lit;
#endif
#ifdef TEXTURED
  base *= texture(u_main, v_uv);
#endif
#ifdef SHADOWED
  // Only what faces the sun within the shadowed distance looks the map up; a software
  // GL skips the lookup for whole blocks of pixels outside that.
  if (sun > 0.0 && depth < u_shadow.y) {
    vec3 q = v_shadow.xyz;
#ifdef PCF4
    // Two opposite taps of the four first: where both read wholly lit or both wholly
    // shadowed, the square between them is too, but for an edge that clips one of the
    // other two corners, and a software GL skips the other taps for every block of
    // pixels that agrees. A single middle tap would cut the soft fringe off the inner
    // side of every shadow and leave its texel steps showing.
    float t = u_shadow.x * 0.75;
    float a = texture(u_shadow_map, q + vec3(-t, -t, 0.0));
    float b = texture(u_shadow_map, q + vec3(t, t, 0.0));
    float lit = a;
    if (a != b || (a > 0.0 && a < 1.0)) {
      lit = 0.25 * (a + b + texture(u_shadow_map, q + vec3(t, -t, 0.0)) + texture(u_shadow_map, q + vec3(-t, t, 0.0)));
    }
#else
    float lit = texture(u_shadow_map, q);
#endif
    // Shadows fade out towards the far edge of the shadowed distance, and past the
    // map's far plane the sun shines unshadowed; the map's border texels are cleared
    // to the far plane, so its sides need no test.
    float shown = (1.0 - clamp((depth - u_shadow.z) * u_shadow.w, 0.0, 1.0)) * step(q.z, 1.0);
    sun *= 1.0 - (1.0 - lit) * shown;
  }
#endif
#ifdef SPLIT_LIGHT
  vec3 light = u_ambient + u_sun_color * sun;
#ifdef POINTS
  // POINTS is the number of lights: a fixed count unrolls, and the uniforms are read
  // at constant indices rather than gathered per pixel.
  vec3 n = normalize(v_normal);
  for (int i = 0; i < POINTS; ++i) {
    vec3 d = u_points[i].xyz - v_world;
    float square = max(dot(d, d), 1e-8);
    float inverse = inversesqrt(square);
    float fall = clamp(1.0 - square * inverse * u_points[i].w, 0.0, 1.0);
    light += u_point_colors[i].rgb * (fall * fall) * max(dot(n, d) * inverse, 0.0);
  }
#endif
  vec3 color = base.rgb * light;
#else
  vec3 color = base.rgb;
#endif
#ifdef PROJECTOR
  if (v_projector.w > 0.0) {
    vec3 pq = v_projector.xyz / v_projector.w * 0.5 + 0.5;
    if (all(greaterThanEqual(pq, vec3(0.0))) && all(lessThanEqual(pq, vec3(1.0)))) {
      vec4 picture = texture(u_projector_map, pq.xy) * u_projector_color;
      color = mix(color, picture.rgb, picture.a);
    }
  }
#endif
  float fog = clamp((depth - u_fog.x) * u_fog.y, 0.0, 1.0);
  o_color = vec4(mix(color, u_fog_color, fog * fog), base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
void main() {
  gl_Position = u_view_proj * (mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0));
}
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Puts rectangles of the fixed casters' shadow map back into a frame's map: each
// rectangle comes as two triangles in clip space, and every texel it covers takes the
// fixed map's depth at the same texel (drawn with the depth test always passing).
inline constexpr const char* kDepthCopyVertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); }
)";

inline constexpr const char* kDepthCopyFragment = R"(#version 330 core
uniform sampler2D u_fixed;
void main() { gl_FragDepth = texelFetch(u_fixed, ivec2(gl_FragCoord.xy), 0).r; }
)";

// A triangle over the whole screen at the far plane; the colour follows the view
// direction: ground colour below the horizon, the gradient to the top above it, and
// a glow around the sun. The direction is linear across the screen, so it is made per
// vertex and only normalised per pixel.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inverse_projection;
uniform mat3 u_inverse_rotation;  // view space to world space
out vec3 v_direction;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vec4 view = u_inverse_projection * vec4(corner, 1.0, 1.0);
  v_direction = u_inverse_rotation * (view.xyz / view.w);
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 v_direction;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform bool u_textured;
uniform sampler2D u_texture;
uniform vec4 u_tint;
out vec4 o_color;
void main() {
  vec3 dir = normalize(v_direction);
  vec3 color;
  if (u_textured) {
    vec2 uv = vec2(atan(dir.z, dir.x) * 0.15915494 + 0.5, dir.y * 0.5 + 0.5);
    color = texture(u_texture, uv).rgb * u_tint.rgb;
  } else if (dir.y >= 0.0) {
    color = mix(u_horizon, u_top, sqrt(dir.y));
  } else {
    color = mix(u_horizon, u_bottom, sqrt(-dir.y));
  }
  float facing = max(dot(dir, u_to_sun), 0.0);
  float f2 = facing * facing;
  float f4 = f2 * f2;
  float f12 = f4 * f4 * f4;
  color += u_sun_color * (smoothstep(0.9985, 0.9995, facing) * 0.9 + f12 * 0.12);
  o_color = vec4(color, 1.0);
}
)";

inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 a_center_size;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_offset;
out vec4 v_color;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) - 0.5;
  vec3 world = a_center_size.xyz + (u_right * corner.x + u_up * corner.y) * a_center_size.w;
  v_offset = corner * 2.0;
  v_color = a_color;
  gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 v_offset;
in vec4 v_color;
out vec4 o_color;
void main() {
  float r = dot(v_offset, v_offset);
  if (r >= 1.0) {
    discard;
  }
  o_color = vec4(v_color.rgb, v_color.a * (1.0 - r) * (1.0 - r));
}
)";

// The 3D pass's picture over the whole window, bilinearly scaled.
inline constexpr const char* kUpscaleVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  v_uv = corner * 0.5 + 0.5;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 o_color;
void main() { o_color = vec4(texture(u_image, v_uv).rgb, 1.0); }
)";

// The edge filter: the 3D pass's picture onto the window with the steps along its
// outlines smoothed. Where a pixel's brightness differs enough from a neighbour's, it
// finds which way the outline runs, follows it both ways to its ends (between the
// pixel's row and the far side's, where the two sides average out), and blends the
// pixel with its neighbour across by how near it is to the end where the outline steps
// over to the pixel's side: half at a step, nothing midway along a straight run. A
// pixel that stands out of its whole 3 × 3 neighbourhood (a thin line, a speck) is
// blended by how much it does. Every lookup is a single texel: a software GL pays
// several times as much for a filtered one.
//
// How far the outline is followed comes in as a uniform (kEdgeSearchSteps): with a
// constant the compiler unrolls the loop, and a software GL then runs every step for
// every pixel (twice the filter's cost on the bench route) instead of leaving the loop
// once a block of pixels has found both ends, at once where nothing is an edge.
inline constexpr int kEdgeSearchSteps = 8;  // strides 1, 1, 1, then 2: up to 14 pixels each way

inline constexpr const char* kEdgeFilterFragment = R"(#version 330 core
uniform sampler2D u_image;  // the window's size: one texel a pixel
uniform int u_search;
out vec4 o_color;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
ivec2 last;  // the image's last texel: lookups past its sides read the side
vec3 at(ivec2 p) { return texelFetch(u_image, clamp(p, ivec2(0), last), 0).rgb; }
float luma_at(ivec2 p) { return dot(at(p), kLuma); }
void main() {
  last = textureSize(u_image, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 centre = at(p);
  vec3 north = at(p + ivec2(0, 1));
  vec3 south = at(p - ivec2(0, 1));
  vec3 east = at(p + ivec2(1, 0));
  vec3 west = at(p - ivec2(1, 0));
  float m = dot(centre, kLuma);
  float n = dot(north, kLuma);
  float s = dot(south, kLuma);
  float e = dot(east, kLuma);
  float w = dot(west, kLuma);
  float ne = luma_at(p + ivec2(1, 1));
  float sw = luma_at(p - ivec2(1, 1));
  float nw = luma_at(p + ivec2(-1, 1));
  float se = luma_at(p + ivec2(1, -1));
  float high = max(m, max(max(n, s), max(e, w)));
  float contrast = high - min(m, min(min(n, s), min(e, w)));
  // Faint steps are left as drawn, and not followed.
  bool edge = contrast >= max(0.05, high * 0.15);
  // An outline along the rows changes brightness from south to north, and so on.
  float across_rows = 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e) + abs(nw + sw - 2.0 * w);
  float across_columns = 2.0 * abs(e + w - 2.0 * m) + abs(ne + nw - 2.0 * n) + abs(se + sw - 2.0 * s);
  bool along_rows = across_rows >= across_columns;
  // The far side is the neighbour across the outline that differs most.
  bool back = along_rows ? abs(s - m) >= abs(n - m) : abs(w - m) >= abs(e - m);
  ivec2 along = along_rows ? ivec2(1, 0) : ivec2(0, 1);
  ivec2 across = (back ? -1 : 1) * along.yx;
  vec3 far_side = along_rows ? (back ? south : north) : (back ? west : east);
  float other = dot(far_side, kLuma);
  float middle = 0.5 * (m + other);
  float tolerance = 0.25 * abs(other - m);
  // The first step each way lies in the neighbourhood: the pixels before and after
  // this one along the outline, and the corners beside the far side.
  float near_a = along_rows ? w : s;
  float near_b = along_rows ? e : n;
  float far_a = back ? sw : (along_rows ? nw : se);
  float far_b = back ? (along_rows ? se : nw) : ne;
  ivec2 a = p - along;
  ivec2 b = p + along;
  float da = 0.5 * (near_a + far_a) - middle;
  float db = 0.5 * (near_b + far_b) - middle;
  bool end_a = !edge || abs(da) >= tolerance;
  bool end_b = !edge || abs(db) >= tolerance;
  for (int i = 0; i < u_search && !(end_a && end_b); ++i) {
    int stride = i < 3 ? 1 : 2;
    if (!end_a) {
      a -= stride * along;
      da = 0.5 * (luma_at(a) + luma_at(a + across)) - middle;
      end_a = abs(da) >= tolerance;
    }
    if (!end_b) {
      b += stride * along;
      db = 0.5 * (luma_at(b) + luma_at(b + across)) - middle;
      end_b = abs(db) >= tolerance;
    }
  }
  float to_a = float(dot(p - a, along));
  float to_b = float(dot(b - p, along));
  // Blend only towards the end where the outline steps over to this pixel's side:
  // there the far side's brightness lies past the middle from this pixel's.
  bool steps_here = ((to_a < to_b ? da : db) < 0.0) != (m < middle);
  float offset = steps_here ? 0.5 - min(to_a, to_b) / (to_a + to_b) : 0.0;
  float around = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
  float lone = smoothstep(0.0, 1.0, clamp(abs(around - m) / max(contrast, 1e-4), 0.0, 1.0));
  offset = edge ? max(offset, 0.75 * lone * lone) : 0.0;
  o_color = vec4(mix(centre, far_side, offset), 1.0);
}
)";

inline constexpr const char* kBareVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_to_sun;
out vec4 v_color;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec3 n = normalize(mat3(model) * a_normal);
  v_color = vec4(a_color.rgb * (0.4 + 0.6 * max(dot(n, u_to_sun), 0.0)), 1.0);
  gl_Position = u_view_proj * (model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* kBareFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

}  // namespace tr::shaders
