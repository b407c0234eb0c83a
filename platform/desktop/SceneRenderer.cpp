#include "platform/desktop/SceneRenderer.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <span>
#include <string>
#include <utility>

#include "platform/core/Elapsed.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/desktop/LitPrograms.h"
#include "platform/desktop/SceneShaders.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/TextureProjector.h"

namespace tr {

namespace {

constexpr GLuint kModelAttribute = 3;
constexpr GLuint kColorAttribute = 7;
constexpr std::size_t kMatrixFloats = 16;
// Triangles drawn between flushes of the 3D pass (see draw_groups).
constexpr int kFlushTriangles = 12000;
// How far the camera's aim at the shadowed square may move in a frame for the frame
// before's shadow map to serve (the square has 2 m to spare on every side).
constexpr float kShadowReuse = 1.0F;
// The texture unit the fixed casters' shadow map is read from while it is copied.
constexpr GLint kFixedShadowUnit = 3;
// The shadowed square moves in steps of this share of its half side, and is held until
// the camera's aim strays from its middle by 3/4 of a step along either of the sun's
// axes; its half side is grown by that much (times the square root of 2) to cover it.
constexpr float kSquareStep = 1.0F / 12.0F;
constexpr float kSquareHold = 0.75F;
// The grid (tiles a side) the moving casters' texels are put back by.
constexpr int kRestoreGrid = 64;

void set_color3(GLint location, const Color& c) { gl.Uniform3f(location, c.r, c.g, c.b); }

// Blends by alpha without writing depth: see-through meshes, particles, and their
// warm-up draws.
void begin_blending() {
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
}
void end_blending() {
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
}

// How far past the view a city block is still walked: more than the reach of a street
// lamp's light (16 m), so one just outside the view still lights what is inside.
constexpr float kBlockMargin = 20.0F;

// The largest scale along a matrix's axes.
float max_scale(const glm::mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

SceneRenderer::SceneRenderer(GlTextureCache& textures) : textures_(textures) {
  build_meshes();
  ok_ = build_programs();
  instance_buffer_ = make_buffer();
  particle_buffer_ = make_buffer();
  empty_vao_ = make_vertex_array();
  copy_buffer_ = make_buffer();
  copy_vao_ = make_vertex_array();
  gl.BindVertexArray(copy_vao_.id());
  gl.BindBuffer(GL_ARRAY_BUFFER, copy_buffer_.id());
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  particle_vao_ = make_vertex_array();
  gl.BindVertexArray(particle_vao_.id());
  gl.BindBuffer(GL_ARRAY_BUFFER, particle_buffer_.id());
  for (GLuint a = 0; a < 2; ++a) {
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                           buffer_offset(std::size_t{a} * 4 * sizeof(float)));
    gl.VertexAttribDivisor(a, 1);
  }
  gl.BindVertexArray(0);
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::build_meshes() {
  for (std::size_t k = 0; k < kMeshSlots; ++k) {
    const auto shape = static_cast<PrimitiveMesh>(k % kPrimitiveMeshCount);
    const MeshData& data = primitive_mesh_data(shape, static_cast<MeshDetail>(k / kPrimitiveMeshCount));
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 8);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
      const Vec3& p = data.positions[i];
      const Vec3 n = i < data.normals.size() ? data.normals[i] : Vec3(0.0F, 1.0F, 0.0F);
      const Vec2 uv = i < data.uvs.size() ? data.uvs[i] : Vec2(0.0F);
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    Mesh& mesh = meshes_[k];
    mesh.vao = make_vertex_array();
    mesh.vertices = make_buffer();
    mesh.indices = make_buffer();
    mesh.index_count = static_cast<int>(data.indices.size());
    gl.BindVertexArray(mesh.vao.id());
    gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices.id());
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                  GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, buffer_offset(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, buffer_offset(6 * sizeof(float)));
    for (GLuint a = kModelAttribute; a <= kColorAttribute; ++a) {
      gl.EnableVertexAttribArray(a);
      gl.VertexAttribDivisor(a, 1);
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.id());
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                  data.indices.data(), GL_STATIC_DRAW);
    gl.BindVertexArray(0);
  }
}

bool SceneRenderer::build_programs() {
  depth_ = make_program("shadow depth", shaders::kDepthVertex, shaders::kDepthFragment, {});
  depth_copy_ = make_program("shadow copy", shaders::kDepthCopyVertex, shaders::kDepthCopyFragment, {});
  sky_ = make_program("sky", shaders::kSkyVertex, shaders::kSkyFragment, {});
  particle_ = make_program("particles", shaders::kParticleVertex, shaders::kParticleFragment, {});
  bare_program_ = make_program("bare pass", shaders::kBareVertex, shaders::kBareFragment, {});
  upscale_ = make_program("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment, {});
  edge_filter_ = make_program("edge filter", shaders::kUpscaleVertex, shaders::kEdgeFilterFragment, {});
  // The plainest lit variant must build; the others are made when first needed.
  if (!depth_ || !depth_copy_ || !sky_ || !particle_ || !bare_program_ || !upscale_ || !edge_filter_ || !lit_.init()) {
    return false;
  }
  const GlProgram& s = sky_;
  sky_at_ = SkyLocations{uniform(s, "u_inverse_projection"),
                         uniform(s, "u_inverse_rotation"),
                         uniform(s, "u_top"),
                         uniform(s, "u_horizon"),
                         uniform(s, "u_bottom"),
                         uniform(s, "u_to_sun"),
                         uniform(s, "u_sun_color"),
                         uniform(s, "u_textured"),
                         uniform(s, "u_texture"),
                         uniform(s, "u_tint")};
  gl.UseProgram(sky_.id());
  gl.Uniform1i(sky_at_.texture, 0);
  gl.UseProgram(upscale_.id());
  gl.Uniform1i(uniform(upscale_, "u_image"), 0);
  gl.UseProgram(edge_filter_.id());
  gl.Uniform1i(uniform(edge_filter_, "u_image"), 0);
  gl.Uniform1i(uniform(edge_filter_, "u_search"), shaders::kEdgeSearchSteps);
  gl.UseProgram(depth_copy_.id());
  gl.Uniform1i(uniform(depth_copy_, "u_fixed"), kFixedShadowUnit);
  gl.UseProgram(0);
  return true;
}

void SceneRenderer::ensure_target(Target& target, int width, int height) {
  if (target.framebuffer && target.width == width && target.height == height) {
    return;
  }
  target.framebuffer = make_framebuffer();
  target.image = make_texture();
  target.depth = make_renderbuffer();
  target.width = width;
  target.height = height;
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.id());
  gl.BindTexture(GL_TEXTURE_2D, target.image.id());
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  set_linear_clamped_sampling();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.image.id(), 0);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target.depth.id());
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth.id());
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    report_error("renderer", "a ", width, " x ", height, " offscreen target is not supported by the GL");
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// A square depth texture of `size` with a framebuffer that draws into it alone. The
// texture stays bound, for the caller to set how it is sampled.
void make_depth_target(GlTexture& depth, GlFramebuffer& framebuffer, int size) {
  depth = make_texture();
  framebuffer = make_framebuffer();
  gl.BindTexture(GL_TEXTURE_2D, depth.id());
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.id(), 0);
  gl.DrawBuffer(GL_NONE);
  gl.ReadBuffer(GL_NONE);
}

}  // namespace

void SceneRenderer::ensure_shadow_maps(int size) {
  if (shadow_size_ == size) {
    return;
  }
  shadow_size_ = size;
  for (ShadowMap& map : shadow_maps_) {
    map = ShadowMap{};
    make_depth_target(map.depth, map.framebuffer, size);
    set_linear_clamped_sampling();
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  fixed_shadow_ = FixedShadow{};
  make_depth_target(fixed_shadow_.depth, fixed_shadow_.framebuffer, size);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------------------------
// Step 1: collecting what the scene shows.

namespace {

struct Walk {
  const TypeInfo* mesh = &type_of<MeshRenderer>();
  const TypeInfo* light = &type_of<Light>();
  const TypeInfo* emitter = &type_of<ParticleEmitter>();
  const TypeInfo* projector = &type_of<TextureProjector>();
  const TypeInfo* camera = &type_of<Camera>();
  const TypeInfo* block = &type_of<CullBlock>();
};

const Walk& walk_kinds() {
  static const Walk kinds;
  return kinds;
}

}  // namespace

void SceneRenderer::collect(Runtime& runtime) {
  building_->items.clear();
  point_lights_.clear();
  emitters_.clear();
  blocks_.clear();
  sun_ = nullptr;
  projector_ = nullptr;
  if (walk_runtime_ != &runtime || walk_version_ != SceneObject::tree_version()) {
    plan_walk(runtime);
  }
  Camera* chosen = nullptr;
  walk(0, static_cast<std::uint32_t>(walk_plan_.size()), chosen, nullptr);
  camera_ = chosen;
}

void SceneRenderer::plan_walk(Runtime& runtime) {
  const Walk& kinds = walk_kinds();
  walk_plan_.clear();
  walk_components_.clear();
  // Depth first, children in order: a node is kept once its subtree turns out to hold
  // something to collect, and dropped with its subtree otherwise. Inactive objects are
  // planned too; their flags are read each frame.
  auto plan = [&](auto&& self, const SceneObject& object, std::uint32_t parent) -> void {
    const auto index = static_cast<std::uint32_t>(walk_plan_.size());
    WalkNode node;
    node.object = &object;
    node.parent = parent;
    node.first_component = static_cast<std::uint32_t>(walk_components_.size());
    for (const auto& component : object.components()) {
      const TypeInfo* type = &component->type();
      if (type == kinds.mesh || type == kinds.light || type == kinds.emitter || type == kinds.projector ||
          type == kinds.camera || type == kinds.block) {
        walk_components_.push_back(component.get());
      }
    }
    node.end_component = static_cast<std::uint32_t>(walk_components_.size());
    walk_plan_.push_back(node);
    for (const auto& child : object.children()) {
      self(self, *child, index);
    }
    if (walk_plan_.size() == index + 1U && node.end_component == node.first_component) {
      walk_plan_.pop_back();
      return;
    }
    walk_plan_[index].end = static_cast<std::uint32_t>(walk_plan_.size());
  };
  for (SceneObject* root : runtime.all_roots()) {
    plan(plan, *root, kNoParent);
  }
  walk_world_.resize(walk_plan_.size());
  walk_runtime_ = &runtime;
  walk_version_ = SceneObject::tree_version();
}

void SceneRenderer::walk(std::uint32_t first, std::uint32_t end, Camera*& chosen, CullBlock* block) {
  // World matrices are built top-down along the walk, once per object. Outside a block,
  // an object with a CullBlock is put aside whole; inside one, every piece found grows
  // the block's sphere if it lies outside it.
  const Walk& kinds = walk_kinds();
  const std::size_t first_item = building_->items.size();
  std::uint32_t i = first;
  while (i < end) {
    const WalkNode& node = walk_plan_[i];
    const SceneObject& object = *node.object;
    const bool root = node.parent == kNoParent;
    // A root is walked while live in its scene, any other object while it is active
    // itself (its parent was, or it would have been skipped with it).
    if (root ? object.destroyed() || !object.active_in_hierarchy() : !object.active_self()) {
      i = node.end;
      continue;
    }
    const std::span<Component* const> components(walk_components_.data() + node.first_component,
                                                 node.end_component - node.first_component);
    if (block == nullptr) {
      const auto found = std::find_if(components.begin(), components.end(), [&](const Component* c) {
        return &c->type() == kinds.block && !c->destroyed() && c->enabled();
      });
      if (found != components.end()) {
        blocks_.push_back({i, static_cast<CullBlock*>(*found)});
        i = node.end;
        continue;
      }
    }
    const glm::mat4 world = root ? object.local_matrix() : walk_world_[node.parent] * object.local_matrix();
    walk_world_[i] = world;
    for (Component* component : components) {
      if (!component->destroyed() && component->enabled()) {
        collect_component(*component, world, chosen);
      }
    }
    ++i;
  }
  if (block != nullptr && building_->items.size() > first_item) {
    for (std::size_t k = first_item; k < building_->items.size(); ++k) {
      building_->items[k].fixed = true;
    }
    const glm::mat4 to_local = glm::inverse(block->object().world_matrix());
    const float shrink = 1.0F / std::max(1e-6F, max_scale(block->object().world_matrix()));
    for (std::size_t k = first_item; k < building_->items.size(); ++k) {
      block->take_in(Vec3(to_local * glm::vec4(building_->items[k].center, 1.0F)), building_->items[k].radius * shrink);
    }
  }
}

void SceneRenderer::walk_blocks(const FrameView& frame, SceneFrameStats& stats) {
  CullBlock::View view;
  view.frustum = Frustum(frame.view_proj);
  view.eye = frame.eye;
  view.far = frame.far;
  view.margin = kBlockMargin;
  view.shadows = frame.shadows;
  if (frame.shadows) {
    view.light_matrix = building_->square.light_matrix;
    view.shadow_radius = building_->square.radius;
  }
  Camera* ignored = camera_.get();  // the view is set: a camera inside a block is not drawn from
  stats.blocks = static_cast<int>(blocks_.size());
  for (const BlockStep& step : blocks_) {
    const WalkNode& node = walk_plan_[step.node];
    const glm::mat4 local = node.object->local_matrix();
    const glm::mat4 world = node.parent == kNoParent ? local : walk_world_[node.parent] * local;
    CullBlock& block = *step.block;
    if (block.radius > 0.0F &&
        !CullBlock::seen(Vec3(world * glm::vec4(block.center, 1.0F)), block.radius * max_scale(world), view)) {
      ++stats.blocks_skipped;
      continue;
    }
    walk(step.node, node.end, ignored, &block);
  }
}

void SceneRenderer::collect_component(Component& component, const glm::mat4& world, Camera*& chosen) {
  const Walk& kinds = walk_kinds();
  const TypeInfo* type = &component.type();
  if (type == kinds.mesh) {
    const auto& renderer = static_cast<const MeshRenderer&>(component);
    if (renderer.drawn()) {
      building_->items.push_back(item_of(renderer, world));
    }
  } else if (type == kinds.light) {
    const auto& light = static_cast<const Light&>(component);
    if (!light.shining()) {
      return;
    }
    if (light.kind != LightKind::Directional) {
      point_lights_.push_back(&light);
    } else if (sun_ == nullptr) {
      sun_ = &light;
    }
  } else if (type == kinds.emitter) {
    const auto& emitter = static_cast<const ParticleEmitter&>(component);
    if (emitter.active_and_enabled() && emitter.particle_count() > 0) {
      emitters_.push_back(&emitter);
    }
  } else if (type == kinds.camera) {
    // The one drawn from: the highest depth, the first in scene order on a tie (as
    // active_camera() picks, without a walk of its own).
    auto& camera = static_cast<Camera&>(component);
    if (chosen == nullptr || camera.depth > chosen->depth) {
      chosen = &camera;
    }
  } else if (type == kinds.projector && projector_ == nullptr) {
    const auto& projector = static_cast<const TextureProjector&>(component);
    if (projector.active_and_enabled() && projector.material.get() != nullptr) {
      projector_ = &projector;
    }
  }
}

SceneRenderer::Item SceneRenderer::item_of(const MeshRenderer& renderer, const glm::mat4& world) {
  Item item;
  const Material& material = *renderer.material.get();
  const Color& c = material.color;
  item.color = glm::vec4(c.r, c.g, c.b, c.a);
  const Texture* texture = material.main_texture();
  item.texture = texture != nullptr && !texture->empty() ? texture : nullptr;
  item.mesh = renderer.mesh;
  item.source = &renderer;
  item.model = world;
  item.cast_shadows = renderer.cast_shadows;
  item.receive_shadows = renderer.receive_shadows;
  const Bounds local = primitive_bounds(renderer.mesh);
  item.center = Vec3(world * glm::vec4(local.center(), 1.0F));
  const Vec3 half = local.size() * 0.5F;
  item.radius = glm::length(Vec3(glm::length(Vec3(world[0])) * half.x, glm::length(Vec3(world[1])) * half.y,
                                 glm::length(Vec3(world[2])) * half.z));
  return item;
}

// ---------------------------------------------------------------------------------
// Step 2: culling and grouping.

bool SceneRenderer::Group::holds(const Item& item) const {
  return mesh == item.mesh && detail == item.detail && texture == item.texture &&
         receive_shadows == item.receive_shadows && point_lit == item.point_lit;
}

SceneRenderer::Group SceneRenderer::Group::of(const Item& item, std::size_t first) {
  return Group{item.mesh, item.detail, item.texture, 0, item.receive_shadows, item.point_lit, item.distance, first, 0};
}

SceneRenderer::FrameView SceneRenderer::frame_view(Runtime& runtime, const Camera& camera, int width, int height) {
  FrameView v;
  v.camera = &camera;
  building_->quality = current_quality(runtime);
  v.quality = &building_->quality;
  const QualityLevel& quality = *v.quality;
  v.width = width;
  v.height = height;
  v.rw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * quality.resolution_scale)));
  v.rh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * quality.resolution_scale)));
  // The edge filter works on the window's own pixels; a scaled pass is smoothed by
  // its bilinear upscale instead.
  v.smooth_edges = quality.smooth_edges && v.rw == width && v.rh == height;
  // Nothing beyond the draw distance is drawn; fog hides the edge.
  v.far = std::max(camera.near_clip + 1.0F, std::min(camera.far_clip, quality.draw_distance));
  v.projection = glm::perspective(glm::radians(camera.field_of_view),
                                  static_cast<float>(width) / static_cast<float>(height), camera.near_clip, v.far);
  v.view = camera.view_matrix();
  v.view_proj = v.projection * v.view;
  v.pixels_at_one = static_cast<float>(v.rh) / (2.0F * std::tan(glm::radians(camera.field_of_view) * 0.5F));
  v.eye = camera.object().position();
  v.forward = camera.object().forward();
  v.shadows = quality.shadows && quality.shadow_resolution > 0 && sun_ != nullptr && sun_->cast_shadows;
  // The sun: light travels along its forward axis.
  if (sun_ != nullptr) {
    v.to_sun = -glm::normalize(sun_->direction());
    v.sun_color = sun_->radiance();
  }
  v.to_sun = glm::normalize(v.to_sun);
  // A sun this dim casts no shadow worth its map; the night's lights take its share.
  // (A scene without a sun is lit by its own lights as by day.)
  v.night = sun_ != nullptr && std::max({v.sun_color.x, v.sun_color.y, v.sun_color.z}) < kNightSunRadiance;
  v.night = v.night && !point_lights_.empty();
  v.shadows = v.shadows && !v.night;
  const RenderSettings* settings = runtime.system<RenderSettings>();
  const Color ambient = settings != nullptr ? settings->ambient_light : Color{0.35F, 0.37F, 0.42F, 1.0F};
  const Color fog = settings != nullptr ? settings->sky().horizon : SkyMaterial{}.horizon;
  v.ambient = Vec3(ambient.r, ambient.g, ambient.b);
  v.fog_color = Vec3(fog.r, fog.g, fog.b);
  return v;
}

void SceneRenderer::choose_point_lights(const FrameView& frame) {
  if (frame.night) {
    light_the_night(frame, static_cast<std::size_t>(std::clamp(frame.quality->night_point_lights, 0, kMaxPointLights)));
    return;
  }
  // The point lights nearest the camera light what lies within their reach; the rest
  // draws without them, which spares most of the screen their per-pixel cost.
  const Vec3 eye = frame.eye;
  std::sort(point_lights_.begin(), point_lights_.end(), [&](const Light* a, const Light* b) {
    return glm::distance(a->object().position(), eye) < glm::distance(b->object().position(), eye);
  });
  const auto lights = static_cast<std::size_t>(std::clamp(frame.quality->point_lights, 0, kMaxPointLights));
  if (point_lights_.size() > lights) {
    point_lights_.resize(lights);
  }
}

void SceneRenderer::light_the_night(const FrameView& frame, std::size_t budget) {
  // A light whose reach is out of view lights nothing drawn; of the rest, those nearest
  // a point a little ahead of the camera (where the road is seen) win, so the player's
  // head lights and the street lights just ahead take the budget rather than a lamp
  // behind the camera.
  const Frustum frustum(frame.view_proj);
  const Vec3 focus = frame.eye + frame.forward * 12.0F;
  const auto out = std::remove_if(point_lights_.begin(), point_lights_.end(), [&](const Light* light) {
    return !frustum.sphere_visible(light->object().position(), std::max(0.01F, light->range));
  });
  point_lights_.erase(out, point_lights_.end());
  std::sort(point_lights_.begin(), point_lights_.end(), [&](const Light* a, const Light* b) {
    return glm::distance(a->object().position(), focus) < glm::distance(b->object().position(), focus);
  });
  if (point_lights_.size() > budget) {
    point_lights_.resize(budget);
  }
}

void SceneRenderer::cull(const FrameView& frame, SceneFrameStats& stats) {
  building_->opaque.clear();
  building_->opaque_items.clear();
  building_->transparent_items.clear();
  const Frustum frustum(frame.view_proj);
  const QualityLevel& quality = *frame.quality;
  if (record_switches_) {
    switches_.clear();
    in_view_before_.swap(in_view_);
    in_view_.clear();
  }
  // Each point light's place and reach, once: an object's position is worked out
  // along its parents.
  std::array<glm::vec4, kMaxPointLights> reach{};
  const std::size_t lights = std::min(point_lights_.size(), reach.size());
  for (std::size_t l = 0; l < lights; ++l) {
    const Light& light = *point_lights_[l];
    reach[l] = glm::vec4(light.object().position(), std::max(0.01F, light.range));
  }
  for (Item& item : building_->items) {
    item.distance = glm::distance(item.center, frame.eye);
    if (item.distance - item.radius > frame.far || !frustum.sphere_visible(item.center, item.radius)) {
      continue;
    }
    // The detail from the size on screen, against the detail of the frame before. Only
    // the round shapes have coarser meshes; every shape may drop out below a pixel.
    const auto previous = static_cast<DrawDetail>(std::min<std::uint8_t>(item.source->drawn_detail, 3));
    const DrawDetail detail =
        LevelOfDetail::choose(LevelOfDetail::screen_radius(item.radius, item.distance, frame.pixels_at_one), previous);
    item.source->drawn_detail = static_cast<std::uint8_t>(detail);
    if (record_switches_) {
      note_switch(frame, item, previous, detail);
    }
    ++stats.details[static_cast<std::size_t>(detail)];
    if (detail == DrawDetail::Hidden) {
      continue;
    }
    const bool round = item.mesh == PrimitiveMesh::Cylinder || item.mesh == PrimitiveMesh::Sphere;
    item.detail = round ? LevelOfDetail::mesh_detail(detail) : MeshDetail::Full;
    // Only what lies within the shadowed distance looks the shadow map up; the rest
    // draws with the cheaper program.
    item.receive_shadows =
        item.receive_shadows && frame.shadows && item.distance - item.radius < quality.shadow_distance;
    item.point_lit = std::any_of(
        reach.begin(), reach.begin() + static_cast<std::ptrdiff_t>(lights),
        [&](const glm::vec4& light) { return glm::distance(Vec3(light), item.center) < item.radius + light.w; });
    if (item.color.a < 0.999F) {
      building_->transparent_items.push_back(&item);
      continue;
    }
    // Opaque groups are made as their first item comes; the items are put in their
    // groups' order afterwards (group_opaque).
    auto it =
        std::find_if(building_->opaque.begin(), building_->opaque.end(), [&](const Group& g) { return g.holds(item); });
    if (it == building_->opaque.end()) {
      building_->opaque.push_back(Group::of(item, 0));
      it = building_->opaque.end() - 1;
    }
    it->nearest = std::min(it->nearest, item.distance);
    ++it->count;
    item.group = static_cast<std::uint32_t>(it - building_->opaque.begin());
    building_->opaque_items.push_back(&item);
  }
}

void SceneRenderer::set_record_switches(bool record) {
  record_switches_ = record;
  switches_.clear();
  in_view_.clear();
  in_view_before_.clear();
}

void SceneRenderer::note_switch(const FrameView& frame, const Item& item, DrawDetail previous, DrawDetail detail) {
  in_view_.insert(item.source);
  // An instance out of view the frame before kept the detail it last had; its change
  // now is not seen as one.
  if (!DetailSwitch::changes_drawing(item.mesh, previous, detail) || !in_view_before_.contains(item.source)) {
    return;
  }
  const SceneObject& object = item.source->object();
  std::string name = object.name();
  if (object.parent() != nullptr) {
    name = object.parent()->name() + "/" + name;
  }
  switches_.push_back(
      DetailSwitch{std::move(name), item.mesh, previous, detail,
                   DetailSwitch::screen_box(item.center, item.radius, frame.view_proj, frame.width, frame.height)});
}

void SceneRenderer::group_opaque() {
  // Each group's items side by side, in the order they came.
  std::size_t first = 0;
  for (Group& g : building_->opaque) {
    g.first = first;
    first += g.count;
    g.count = 0;
  }
  sorting_.resize(building_->opaque_items.size());
  for (const Item* item : building_->opaque_items) {
    Group& g = building_->opaque[item->group];
    sorting_[g.first + g.count++] = item;
  }
  building_->opaque_items.swap(sorting_);
  // Front to back, so the depth test spares the shading of what is hidden.
  for (const Group& g : building_->opaque) {
    const auto begin = building_->opaque_items.begin() + static_cast<std::ptrdiff_t>(g.first);
    std::sort(begin, begin + static_cast<std::ptrdiff_t>(g.count),
              [](const Item* a, const Item* b) { return a->distance < b->distance; });
  }
  // Flat pieces (roads, lawns, paint) lie under everything else: drawn last, most of
  // what covers them has already filled the depth buffer.
  std::sort(building_->opaque.begin(), building_->opaque.end(), [](const Group& a, const Group& b) {
    const bool a_flat = a.mesh == PrimitiveMesh::Plane;
    const bool b_flat = b.mesh == PrimitiveMesh::Plane;
    if (a_flat != b_flat) {
      return b_flat;
    }
    return a.nearest < b.nearest;
  });
}

void SceneRenderer::group_transparent() {
  // See-through meshes back to front, in runs of the same mesh and texture.
  building_->transparent.clear();
  std::sort(building_->transparent_items.begin(), building_->transparent_items.end(),
            [](const Item* a, const Item* b) { return a->distance > b->distance; });
  for (std::size_t i = 0; i < building_->transparent_items.size(); ++i) {
    const Item& item = *building_->transparent_items[i];
    if (building_->transparent.empty() || !building_->transparent.back().holds(item)) {
      building_->transparent.push_back(Group::of(item, i));
    }
    ++building_->transparent.back().count;
  }
}

// ---------------------------------------------------------------------------------
// Step 3: the sun's shadow map.

const SceneRenderer::ShadowMap* SceneRenderer::place_shadow_map(const FrameView& frame, SceneFrameStats& stats) {
  if (!frame.shadows) {
    if (shadow_size_ != 0) {
      // A level without shadows gives the maps' memory back (Ultra's three are 192 MB).
      shadow_maps_ = {};
      fixed_shadow_ = FixedShadow{};
      shadow_size_ = 0;
    }
    return nullptr;
  }
  ensure_shadow_maps(frame.quality->shadow_resolution);
  const ShadowSquare& square = drawing_->square;
  const Vec3 to_sun = frame.to_sun;
  const std::uint64_t number = drawing_->number;
  ShadowMap& drawn = shadow_maps_[number % 2];
  const ShadowMap& previous = shadow_maps_[(number + 1) % 2];
  drawn.aim = square.aim;
  drawn.to_sun = to_sun;
  gl.CullFace(GL_FRONT);
  draw_shadow_map(drawn, square, stats);
  gl.CullFace(GL_BACK);
  // The frame before's map serves while the camera aims at nearly the same place: the
  // square's margin takes a step of the camera. After a cut, a sharp turn or a change
  // of sun, this frame's own map is read, and the pass waits for it.
  const bool reuse = previous.frame + 1 == number && glm::distance(previous.aim, square.aim) <= kShadowReuse &&
                     glm::dot(previous.to_sun, to_sun) > 0.99999F;
  return reuse ? &previous : &drawn;
}

SceneRenderer::ShadowSquare SceneRenderer::shadow_square(const FrameView& frame) {
  // An orthographic box around the part of the view nearest the camera. It moves in
  // steps of whole texels, held between them, so the fixed casters' shadow is drawn
  // again only once every few metres (and the shadows do not shimmer as the camera
  // moves).
  const QualityLevel& quality = *frame.quality;
  const Vec3 to_sun = frame.to_sun;
  ShadowSquare square;
  const float base = quality.shadow_distance * 0.5F + 2.0F;
  const float nominal = base * kSquareStep;
  square.radius = base + nominal * kSquareHold * std::sqrt(2.0F) + nominal * 0.1F;
  const float radius = square.radius;
  square.aim = frame.eye + frame.forward * (quality.shadow_distance * 0.5F);
  const Vec3 up = std::abs(to_sun.y) > 0.99F ? Vec3(0.0F, 0.0F, 1.0F) : Vec3(0.0F, 1.0F, 0.0F);
  const glm::mat4 light_rotation = glm::lookAt(Vec3(0.0F), -to_sun, up);
  Vec3 local = Vec3(light_rotation * glm::vec4(square.aim, 1.0F));
  const float texel = 2.0F * radius / static_cast<float>(std::max(1, quality.shadow_resolution));
  const float step = std::max(texel, std::round(nominal / texel) * texel);
  HeldSquare& held = held_square_;
  const bool same_sun = held.valid && held.step == step && glm::dot(held.to_sun, to_sun) > 0.99999F;
  // Along the sun the box has 100 m to spare either side; held there too, so that a
  // held square's matrix stays the same to the bit.
  if (!same_sun || glm::any(glm::greaterThan(glm::abs(local - held.middle), Vec3(step * kSquareHold)))) {
    held = HeldSquare{true, to_sun, step, glm::round(local / step) * step};
  }
  const Vec3 center = Vec3(glm::inverse(light_rotation) * glm::vec4(held.middle, 1.0F));
  const float depth_range = radius * 2.0F + 200.0F;
  const glm::mat4 light_view = glm::lookAt(center + to_sun * (radius + 100.0F), center, up);
  const glm::mat4 light_projection = glm::ortho(-radius, radius, -radius, radius, 0.1F, depth_range);
  square.center = center;
  square.light_matrix = light_projection * light_view;
  return square;
}

// ---------------------------------------------------------------------------------
// Step 4: the 3D pass.

void SceneRenderer::set_pass_state() {
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.FrontFace(GL_CCW);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_SCISSOR_TEST);
}

bool SceneRenderer::bind_pass_target(const FrameView& frame) {
  // The 3D pass goes straight to the window when it is drawn at the window's size
  // and not filtered; otherwise into a target of its own.
  const bool direct = frame.rw == frame.width && frame.rh == frame.height && !frame.smooth_edges;
  if (direct) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, window_framebuffer());
  } else {
    ensure_target(scene_target_, frame.rw, frame.rh);
    gl.BindFramebuffer(GL_FRAMEBUFFER, scene_target_.framebuffer.id());
  }
  gl.Viewport(0, 0, frame.rw, frame.rh);
  // The sky covers every pixel nothing else does, so only depth needs clearing.
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  return direct;
}

void SceneRenderer::light_frame(PreparedFrame& prepared) {
  const FrameView& frame = prepared.view;
  LitFrame& f = prepared.lit;
  f = LitFrame{};
  f.view_proj = frame.view_proj;
  f.to_sun = frame.to_sun;
  f.sun_color = frame.sun_color;
  f.ambient = frame.ambient;
  f.fog_color = frame.fog_color;
  const float fog_start = frame.far * 0.45F;
  f.fog = Vec2(fog_start, 1.0F / std::max(1.0F, frame.far - fog_start));
  f.points = static_cast<int>(point_lights_.size());
  for (int i = 0; i < f.points; ++i) {
    const Light& light = *point_lights_[static_cast<std::size_t>(i)];
    const Vec3 p = light.object().position();
    const Vec3 r = light.radiance();
    const auto k = static_cast<std::size_t>(i) * 4;
    f.point_positions[k] = p.x;
    f.point_positions[k + 1] = p.y;
    f.point_positions[k + 2] = p.z;
    f.point_positions[k + 3] = 1.0F / std::max(0.01F, light.range);
    f.point_colors[k] = r.x;
    f.point_colors[k + 1] = r.y;
    f.point_colors[k + 2] = r.z;
  }
  prepared.projector = projector_ != nullptr;
  if (projector_ != nullptr) {
    f.projector_matrix = projector_->projection_matrix() * projector_->view_matrix();
    const Color pc = projector_->color();
    f.projector_color = glm::vec4(pc.r, pc.g, pc.b, pc.a);
  }
}

void SceneRenderer::look_up_textures(Runtime& runtime, PreparedFrame& prepared) {
  // The GL copies are looked up (and uploaded where a texture changed) here, while the
  // scene holds still; draw() only binds them.
  for (auto* groups : {&prepared.opaque, &prepared.transparent}) {
    for (Group& group : *groups) {
      group.texture_name = group.texture != nullptr ? textures_.get(*group.texture) : 0;
    }
  }
  prepared.projector_texture = projector_ != nullptr ? textures_.get(projector_->texture()) : 0;
  const RenderSettings* settings = runtime.system<RenderSettings>();
  const SkyMaterial sky = settings != nullptr ? settings->sky() : SkyMaterial{};
  SkyLook& look = prepared.sky;
  look.top = sky.top;
  look.horizon = sky.horizon;
  look.bottom = sky.bottom;
  const Material* material = sky.material.get();
  look.textured = material != nullptr;
  look.tint = material != nullptr ? material->color : Color::white();
  look.texture = material != nullptr ? textures_.get(material->main_texture()) : 0;
}

unsigned SceneRenderer::shade_frame(const PreparedFrame& prepared, const ShadowMap* shadow) {
  LitFrame& f = lit_.frame();
  f = prepared.lit;
  const QualityLevel& quality = *prepared.view.quality;
  if (shadow != nullptr) {
    const glm::mat4 bias = glm::translate(glm::mat4(1.0F), Vec3(0.5F)) * glm::scale(glm::mat4(1.0F), Vec3(0.5F));
    f.shadow_matrix = bias * shadow->light_matrix;
    const float fade_start = quality.shadow_distance * 0.8F;
    f.shadow = glm::vec4(1.0F / static_cast<float>(shadow_size_), quality.shadow_distance, fade_start,
                         1.0F / std::max(1.0F, quality.shadow_distance - fade_start));
    // A texel and a half of the map in metres: the map spans 1 in its own units, and
    // the matrix's first row says how many of them a metre is.
    const float units_per_metre =
        glm::length(Vec3(f.shadow_matrix[0][0], f.shadow_matrix[1][0], f.shadow_matrix[2][0]));
    f.shadow_lift = units_per_metre > 0.0F ? 1.5F * f.shadow.x / units_per_metre : 0.0F;
  }
  return lit_frame_features(f.points, shadow != nullptr, quality.shadow_resolution >= 2048, prepared.projector);
}

void SceneRenderer::bind_frame_textures(const ShadowMap* shadow) {
  if (shadow != nullptr) {
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, shadow->depth.id());
  }
  if (drawing_->projector) {
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D, drawing_->projector_texture);
  }
  gl.ActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::draw_passes(const FrameView& frame, unsigned features, SceneFrameStats& stats) {
  bool uploaded = false;
  // The night's lights are warmed up by day too, so the switch to night does not stall.
  const int most_points = std::max(frame.quality->point_lights, frame.quality->night_point_lights);
  lit_.warm_up(features, most_points, [&](bool translucent) { draw_nothing(translucent, uploaded); });
  draw_groups(drawing_->opaque, drawing_->opaque_items, false, features, stats);
  draw_sky(*drawing_, stats);
  draw_particles(*drawing_, stats);
  draw_groups(drawing_->transparent, drawing_->transparent_items, true, features, stats);
}

void SceneRenderer::draw_nothing(bool translucent, bool& uploaded) {
  const std::array<float, kMatrixFloats + 4> nothing{};  // a zero matrix puts every corner at w = 0
  if (!uploaded) {
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof nothing), nothing.data(), GL_STREAM_DRAW);
    uploaded = true;
  }
  if (translucent) {
    begin_blending();
  }
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, textures_.white());
  const Mesh& m = mesh_of(PrimitiveMesh::Plane, MeshDetail::Full);
  gl.BindVertexArray(m.vao.id());
  bind_instances(0, sizeof nothing, true);
  gl.DrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, 1);
  if (translucent) {
    end_blending();
  }
}

void SceneRenderer::draw_groups(const std::vector<Group>& groups, const std::vector<const Item*>& items,
                                bool transparent, unsigned frame_features, SceneFrameStats& stats) {
  if (groups.empty()) {
    return;
  }
  constexpr std::size_t kFloats = kMatrixFloats + 4;
  instance_scratch_.clear();
  for (const Group& group : groups) {
    for (std::size_t i = group.first; i < group.first + group.count; ++i) {
      const Item& item = *items[i];
      const float* m = glm::value_ptr(item.model);
      instance_scratch_.insert(instance_scratch_.end(), m, m + kMatrixFloats);
      instance_scratch_.insert(instance_scratch_.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
    }
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_scratch_.size() * sizeof(float)),
                instance_scratch_.data(), GL_STREAM_DRAW);
  if (transparent) {
    begin_blending();
  }
  gl.ActiveTexture(GL_TEXTURE0);
  const LitVariant* bound = nullptr;
  std::size_t first = 0;  // the group's first instance in the buffer
  int since_flush = 0;    // triangles handed over since the last flush
  for (const Group& group : groups) {
    const unsigned features = lit_draw_features(frame_features, group.receive_shadows, group.point_lit,
                                                group.texture != nullptr, transparent);
    const LitVariant* variant = lit_.slot(features);
    if (variant != bound) {
      variant = lit_.use(features);
      bound = variant;
      if (variant == nullptr) {
        break;
      }
    }
    if (group.texture != nullptr) {
      gl.BindTexture(GL_TEXTURE_2D, group.texture_name);
    }
    const Mesh& m = mesh_of(group.mesh, group.detail);
    gl.BindVertexArray(m.vao.id());
    bind_instances(first * kFloats * sizeof(float), kFloats * sizeof(float), true);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(group.count));
    first += group.count;
    ++stats.draw_calls;
    stats.instances += static_cast<int>(group.count);
    // A tiling software GL rasterises what it was given only once it is flushed: handing
    // it the pass in portions keeps its rasteriser threads busy while the rest is still
    // being set up, instead of all of it waiting for the end of the pass.
    since_flush += m.index_count / 3 * static_cast<int>(group.count);
    stats.triangles += m.index_count / 3 * static_cast<int>(group.count);
    stats.full_triangles += mesh_of(group.mesh, MeshDetail::Full).index_count / 3 * static_cast<int>(group.count);
    if (since_flush >= kFlushTriangles) {
      gl.Flush();
      since_flush = 0;
    }
  }
  if (transparent) {
    end_blending();
  }
}

// ---------------------------------------------------------------------------------
// Drawing, for every step.

void SceneRenderer::bind_instances(std::size_t offset, std::size_t stride, bool with_color) {
  gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
  for (GLuint c = 0; c < 4; ++c) {
    gl.VertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                           buffer_offset(offset + std::size_t{c} * 4 * sizeof(float)));
  }
  // Without a colour stream the attribute reads one harmless vector from the start.
  gl.VertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                         buffer_offset(offset + (with_color ? kMatrixFloats * sizeof(float) : 0)));
}

void SceneRenderer::draw_shadow_map(ShadowMap& map, const ShadowSquare& square, SceneFrameStats& stats) {
  const glm::mat4& light_matrix = square.light_matrix;
  const std::uint64_t signature = gather_casters(square);
  map.light_matrix = light_matrix;
  map.frame = drawing_->number;
  stats.shadow_casters = static_cast<int>(casters_.size());
  // The map's outermost texels stay at the far plane: lookups past its sides clamp to
  // them and read as lit.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(1, 1, shadow_size_ - 2, shadow_size_ - 2);
  gl.Viewport(0, 0, shadow_size_, shadow_size_);
  if (map.fixed.same(signature, light_matrix)) {
    FixedShadow& fixed = fixed_shadow_;
    if (!fixed.fixed.same(signature, light_matrix)) {
      fixed.fixed = draw_fixed_casters(fixed.framebuffer, light_matrix, signature, stats);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, map.framebuffer.id());
    restore_fixed(map.moved, stats);
  } else {
    // Drawing the fixed casters straight in costs less than copying the whole fixed
    // map over, which runs a shader for every texel (at 4096 texels a side 7 ms
    // against 11). The fixed map itself waits until a map needs rectangles put back:
    // when the square steps, the two maps and it are drawn afresh in three frames in
    // turn, not all in the first.
    map.fixed = draw_fixed_casters(map.framebuffer, light_matrix, signature, stats);
  }
  moving_caster_rects(light_matrix, square.radius, map.moved);
  draw_casters(moving_order_, light_matrix, stats);
  stats.moving_casters = static_cast<int>(moving_order_.size());
  gl.Disable(GL_SCISSOR_TEST);
}

std::uint64_t SceneRenderer::gather_casters(const ShadowSquare& square) {
  // Casters whose bounding sphere reaches into the map's square (seen from the sun;
  // anything between the square and the sun casts into it).
  // Each caster is drawn at the detail its size in texels asks for, never finer than
  // coarse: the map keeps only outlines. Casters under half a texel leave none.
  const glm::mat4& light_matrix = square.light_matrix;
  const float radius = square.radius;
  casters_.clear();
  caster_slots_.clear();
  const float texels_per_unit = static_cast<float>(shadow_size_) / (2.0F * radius);
  for (const Item& item : drawing_->items) {
    if (!item.cast_shadows) {
      continue;
    }
    const glm::vec4 clip = light_matrix * glm::vec4(item.center, 1.0F);
    const float reach = 1.0F + item.radius / radius;
    if (std::abs(clip.x) <= reach && std::abs(clip.y) <= reach && clip.z <= reach) {
      const DrawDetail detail = LevelOfDetail::choose(item.radius * texels_per_unit, DrawDetail::Coarse);
      if (detail == DrawDetail::Hidden) {
        continue;
      }
      const bool round = item.mesh == PrimitiveMesh::Cylinder || item.mesh == PrimitiveMesh::Sphere;
      const MeshDetail mesh_detail =
          round ? std::max(MeshDetail::Coarse, LevelOfDetail::mesh_detail(detail)) : MeshDetail::Coarse;
      casters_.push_back(&item);
      caster_slots_.push_back(slot_of(item.mesh, mesh_detail));
    }
  }
  // By mesh slot (one draw per slot), the fixed casters apart from the moving ones.
  caster_order_.resize(casters_.size());
  for (std::size_t i = 0; i < caster_order_.size(); ++i) {
    caster_order_[i] = i;
  }
  // Stable, so the fixed casters keep the walk's order among themselves whatever the
  // moving ones do: the signature below follows that order, and a sort that shuffled
  // equal slots differently as traffic came and went drew the fixed map again for
  // nothing (at Ultra in two of every three of its redraws).
  std::stable_sort(caster_order_.begin(), caster_order_.end(),
                   [&](std::size_t a, std::size_t b) { return caster_slots_[a] < caster_slots_[b]; });
  fixed_order_.clear();
  moving_order_.clear();
  // What the fixed casters' map holds, to the bit: which pieces, at which detail, where.
  std::uint64_t signature = 1469598103934665603ULL;
  const auto mix = [&signature](const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
      signature = (signature ^ b[i]) * 1099511628211ULL;
    }
  };
  for (const std::size_t i : caster_order_) {
    if (casters_[i]->fixed) {
      fixed_order_.push_back(i);
      mix(&caster_slots_[i], sizeof caster_slots_[i]);
      mix(glm::value_ptr(casters_[i]->model), kMatrixFloats * sizeof(float));
    } else {
      moving_order_.push_back(i);
    }
  }
  return signature;
}

SceneRenderer::FixedCasters SceneRenderer::draw_fixed_casters(const GlFramebuffer& framebuffer,
                                                              const glm::mat4& light_matrix, std::uint64_t signature,
                                                              SceneFrameStats& stats) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
  gl.Disable(GL_SCISSOR_TEST);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_SCISSOR_TEST);
  draw_casters(fixed_order_, light_matrix, stats);
  stats.fixed_shadow_drawn = true;
  return FixedCasters{true, signature, light_matrix};
}

void SceneRenderer::moving_caster_rects(const glm::mat4& light_matrix, float radius, std::vector<glm::ivec4>& rects) {
  // The texels this frame's moving casters may cover: their bounding spheres' squares,
  // a texel more either side for the polygon offset and the rasteriser's rounding,
  // gathered into tiles of a 64 x 64 grid so that the parts of one car, which overlap,
  // are put back once; each row's run of touched tiles is one rectangle.
  const int tile = std::max(1, shadow_size_ / kRestoreGrid);
  touched_.assign(static_cast<std::size_t>(kRestoreGrid) * kRestoreGrid, 0);
  const float half = static_cast<float>(shadow_size_) * 0.5F;
  const auto tile_of = [&](float ndc, int pad) {
    const int t = static_cast<int>(std::floor((ndc + 1.0F) * half)) + pad;
    return std::min(kRestoreGrid - 1, std::clamp(t, 0, shadow_size_ - 1) / tile);
  };
  for (const std::size_t i : moving_order_) {
    const Item& item = *casters_[i];
    const glm::vec4 clip = light_matrix * glm::vec4(item.center, 1.0F);
    const float r = item.radius / radius;
    for (int y = tile_of(clip.y - r, -1); y <= tile_of(clip.y + r, 1); ++y) {
      for (int x = tile_of(clip.x - r, -1); x <= tile_of(clip.x + r, 1); ++x) {
        touched_[static_cast<std::size_t>(y * kRestoreGrid + x)] = 1;
      }
    }
  }
  rects.clear();
  for (int y = 0; y < kRestoreGrid; ++y) {
    for (int x = 0; x < kRestoreGrid;) {
      if (touched_[static_cast<std::size_t>(y * kRestoreGrid + x)] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < kRestoreGrid && touched_[static_cast<std::size_t>(y * kRestoreGrid + x)] != 0) {
        ++x;
      }
      const int right = x == kRestoreGrid ? shadow_size_ : x * tile;
      const int top = y + 1 == kRestoreGrid ? shadow_size_ : (y + 1) * tile;
      rects.emplace_back(start * tile, y * tile, right, top);
    }
  }
}

void SceneRenderer::draw_casters(const std::vector<std::size_t>& order, const glm::mat4& light_matrix,
                                 SceneFrameStats& stats) {
  if (order.empty()) {
    return;
  }
  instance_scratch_.clear();
  for (const std::size_t i : order) {
    const float* m = glm::value_ptr(casters_[i]->model);
    instance_scratch_.insert(instance_scratch_.end(), m, m + kMatrixFloats);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
  const auto bytes = static_cast<GLsizeiptr>(instance_scratch_.size() * sizeof(float));
  gl.BufferData(GL_ARRAY_BUFFER, bytes, instance_scratch_.data(), GL_STREAM_DRAW);
  gl.UseProgram(depth_.id());
  set_uniform(gl.GetUniformLocation(depth_.id(), "u_view_proj"), light_matrix);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(2.0F, 4.0F);
  std::size_t first = 0;
  while (first < order.size()) {
    const std::size_t slot = caster_slots_[order[first]];
    std::size_t last = first;
    while (last < order.size() && caster_slots_[order[last]] == slot) {
      ++last;
    }
    const Mesh& m = meshes_[slot];
    gl.BindVertexArray(m.vao.id());
    bind_instances(first * kMatrixFloats * sizeof(float), kMatrixFloats * sizeof(float), false);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(last - first));
    ++stats.draw_calls;
    first = last;
  }
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::restore_fixed(const std::vector<glm::ivec4>& rects, SceneFrameStats& stats) {
  corners_.clear();
  const float to_ndc = 2.0F / static_cast<float>(shadow_size_);
  for (const glm::ivec4& r : rects) {
    if (r.x >= r.z || r.y >= r.w) {
      continue;
    }
    const float x0 = static_cast<float>(r.x) * to_ndc - 1.0F;
    const float y0 = static_cast<float>(r.y) * to_ndc - 1.0F;
    const float x1 = static_cast<float>(r.z) * to_ndc - 1.0F;
    const float y1 = static_cast<float>(r.w) * to_ndc - 1.0F;
    corners_.insert(corners_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
  if (corners_.empty()) {
    return;
  }
  // Every texel of the rectangles takes the fixed map's depth, whatever it held.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.DepthFunc(GL_ALWAYS);
  gl.UseProgram(depth_copy_.id());
  gl.ActiveTexture(GL_TEXTURE0 + kFixedShadowUnit);
  gl.BindTexture(GL_TEXTURE_2D, fixed_shadow_.depth.id());
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindBuffer(GL_ARRAY_BUFFER, copy_buffer_.id());
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(float)), corners_.data(),
                GL_STREAM_DRAW);
  gl.BindVertexArray(copy_vao_.id());
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners_.size() / 2));
  ++stats.draw_calls;
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);
  gl.Enable(GL_SCISSOR_TEST);
}

void SceneRenderer::draw_sky(const PreparedFrame& prepared, SceneFrameStats& stats) {
  const FrameView& frame = prepared.view;
  const SkyLook& sky = prepared.sky;
  gl.UseProgram(sky_.id());
  set_uniform(sky_at_.inverse_projection, glm::inverse(frame.projection));
  const glm::mat3 inverse_rotation = glm::transpose(glm::mat3(frame.view));
  gl.UniformMatrix3fv(sky_at_.inverse_rotation, 1, GL_FALSE, glm::value_ptr(inverse_rotation));
  set_color3(sky_at_.top, sky.top);
  set_color3(sky_at_.horizon, sky.horizon);
  set_color3(sky_at_.bottom, sky.bottom);
  set_uniform(sky_at_.to_sun, frame.to_sun);
  set_uniform(sky_at_.sun_color, frame.sun_color);
  gl.Uniform1i(sky_at_.textured, sky.textured ? 1 : 0);
  if (sky.textured) {
    gl.Uniform4f(sky_at_.tint, sky.tint.r, sky.tint.g, sky.tint.b, sky.tint.a);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, sky.texture);
  }
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_FALSE);
  gl.BindVertexArray(empty_vao_.id());
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  gl.DepthMask(GL_TRUE);
  gl.DepthFunc(GL_LESS);
}

void SceneRenderer::gather_particles(const Camera& camera, PreparedFrame& prepared) {
  // Two batches: particles that cover what is behind them (smoke, dust), then those
  // that add their light to it (fire), one instanced draw each.
  std::vector<float>& out = prepared.particles;
  out.clear();
  prepared.covering = 0;
  for (const bool additive : {false, true}) {
    for (const ParticleEmitter* emitter : emitters_) {
      if (emitter->additive != additive) {
        continue;
      }
      for (const Particle& p : emitter->particles()) {
        // Particles fade out over the last part of their life.
        const float life = p.lifetime > 0.0F ? std::clamp(1.0F - p.age / p.lifetime, 0.0F, 1.0F) : 0.0F;
        const float fade = std::min(1.0F, life * 3.0F);
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                               p.color.a * fade});
      }
    }
    if (!additive) {
      prepared.covering = out.size() / 8;
    }
  }
  const Quat rotation = camera.object().rotation();
  prepared.camera_right = rotation * Vec3(1.0F, 0.0F, 0.0F);
  prepared.camera_up = rotation * Vec3(0.0F, 1.0F, 0.0F);
}

void SceneRenderer::draw_particles(const PreparedFrame& prepared, SceneFrameStats& stats) {
  const std::size_t count = prepared.particles.size() / 8;
  const std::size_t covering = prepared.covering;
  if (count == 0) {
    return;
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, particle_buffer_.id());
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(prepared.particles.size() * sizeof(float)),
                prepared.particles.data(), GL_STREAM_DRAW);
  gl.UseProgram(particle_.id());
  set_uniform(gl.GetUniformLocation(particle_.id(), "u_view_proj"), prepared.view.view_proj);
  set_uniform(gl.GetUniformLocation(particle_.id(), "u_right"), prepared.camera_right);
  set_uniform(gl.GetUniformLocation(particle_.id(), "u_up"), prepared.camera_up);
  begin_blending();
  gl.Disable(GL_CULL_FACE);
  gl.BindVertexArray(particle_vao_.id());
  const auto bind_particle_instances = [](std::size_t offset) {
    for (GLuint a = 0; a < 2; ++a) {
      gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                             buffer_offset(offset + std::size_t{a} * 4 * sizeof(float)));
    }
  };
  if (covering > 0) {
    gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(covering));
    ++stats.draw_calls;
  }
  if (count > covering) {
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    // The instance attributes start at the first additive particle.
    bind_particle_instances(covering * 8 * sizeof(float));
    gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count - covering));
    bind_particle_instances(0);
    ++stats.draw_calls;
  }
  stats.particles = static_cast<int>(count);
  gl.Enable(GL_CULL_FACE);
  end_blending();
}

// ---------------------------------------------------------------------------------
// The frame, in the steps docs/architecture.md gives for the desktop renderer.

void SceneRenderer::render(Runtime& runtime, int width, int height, SceneFrameStats& stats) {
  prepare(runtime, width, height, stats);
  hand_over();
  draw(stats);
  finish();
}

void SceneRenderer::prepare(Runtime& runtime, int width, int height, SceneFrameStats& stats) {
  collect(runtime);  // 1
  prepare_collected(runtime, width, height, stats);
}

bool SceneRenderer::collect_plain(Runtime& runtime, Color& clear) {
  collect(runtime);
  const Camera* camera = camera_.get();
  clear = camera != nullptr ? camera->background : Color::black();
  return building_->items.empty() && blocks_.empty() && emitters_.empty();
}

void SceneRenderer::prepare_collected(Runtime& runtime, int width, int height, SceneFrameStats& stats) {
  stats = SceneFrameStats{};
  bare_.valid = false;
  PreparedFrame& prepared = *building_;
  prepared.number = ++frame_number_;
  const Camera* camera = camera_.get();
  if (!ok_ || camera == nullptr || width <= 0 || height <= 0) {
    prepared.view = FrameView{};
    prepared.view.width = width;
    prepared.view.height = height;
    prepared.clear = camera != nullptr ? camera->background : Color::black();
    prepared.kind = Kind::Clear;
    return;
  }
  stats.camera = true;
  prepared.view = frame_view(runtime, *camera, width, height);
  const FrameView& frame = prepared.view;
  stats.render_width = frame.rw;
  stats.render_height = frame.rh;
  stats.smooth_edges = frame.smooth_edges;
  if (frame.shadows) {
    prepared.square = shadow_square(frame);
  }
  walk_blocks(frame, stats);
  choose_point_lights(frame);  // 2
  cull(frame, stats);
  group_opaque();
  group_transparent();
  light_frame(prepared);
  look_up_textures(runtime, prepared);
  gather_particles(*camera, prepared);
  if (keep_bare_) {
    keep_bare_frame(prepared);
  }
  prepared.kind = Kind::Frame;
}

void SceneRenderer::hand_over() {
  std::swap(building_, drawing_);
  building_->kind = Kind::Nothing;
}

void SceneRenderer::draw(SceneFrameStats& stats, const std::function<void()>& before_pass) {
  const PreparedFrame& prepared = *drawing_;
  const Kind kind = prepared.kind;
  if (kind == Kind::Nothing) {
    return;
  }
  drawing_->kind = Kind::Nothing;
  lit_.begin_frame(prepared.number);
  const FrameView& frame = prepared.view;
  if (offscreen_window_) {
    window_index_ = (window_index_ + 1) % window_targets_.size();
    ensure_target(window_targets_[window_index_], std::max(1, frame.width), std::max(1, frame.height));
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const ShadowMap* shadow = nullptr;
  if (kind == Kind::Frame) {
    set_pass_state();
    shadow = place_shadow_map(frame, stats);  // 3
  }
  const auto shadowed = Clock::now();
  if (before_pass) {
    before_pass();
  }
  finish();  // a picture left on hold goes under this one rather than be lost
  if (kind == Kind::Clear) {
    clear_only(prepared.clear, frame.width, frame.height);
    return;
  }
  const auto passing = Clock::now();
  set_pass_state();                             // again: presenting the frame before leaves the GL's state as it needs
  const bool direct = bind_pass_target(frame);  // 4
  const unsigned features = shade_frame(prepared, shadow);
  bind_frame_textures(shadow);
  draw_passes(frame, features, stats);
  if (!direct) {
    // A held pass goes to the rasteriser threads now, so that they shade it while the
    // picture waits to be finished. One drawn into the window's picture goes with the UI
    // over it, in one batch of work rather than two.
    gl.Flush();
  }
  stats.shadow_seconds = std::chrono::duration<double>(shadowed - start).count();
  stats.pass_seconds = seconds_since(passing);
  if (!direct) {
    held_ = HeldPicture{frame.width, frame.height, frame.smooth_edges};
    on_hold_ = true;
    ++stats.draw_calls;  // finish()'s
  }
  gl.BindVertexArray(0);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
}

glapi::Uint SceneRenderer::window_framebuffer() const {
  return offscreen_window_ ? window_targets_[window_index_].framebuffer.id() : 0;
}

void SceneRenderer::clear_only(const Color& clear, int width, int height) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, window_framebuffer());
  gl.Viewport(0, 0, width, height);
  gl.ClearColor(clear.r, clear.g, clear.b, 1.0F);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::keep_bare_frame(const PreparedFrame& prepared) {
  for (auto& list : bare_.by_mesh) {
    list.clear();
  }
  for (const auto& [groups, items] : {std::pair{&prepared.opaque, &prepared.opaque_items},
                                      std::pair{&prepared.transparent, &prepared.transparent_items}}) {
    for (const Group& g : *groups) {
      for (std::size_t i = g.first; i < g.first + g.count; ++i) {
        const Item& item = *(*items)[i];
        bare_.by_mesh[slot_of(item.mesh, item.detail)].push_back(
            {item.model, glm::vec4(item.color.r, item.color.g, item.color.b, 1.0F)});
      }
    }
  }
  const FrameView& frame = prepared.view;
  bare_.view_proj = frame.view_proj;
  bare_.to_sun = frame.to_sun;
  bare_.clear = frame.fog_color;
  bare_.width = frame.rw;
  bare_.height = frame.rh;
  bare_.valid = true;
}

void SceneRenderer::finish() {
  if (on_hold_) {
    on_hold_ = false;
    present_target(held_);  // 5
  }
}

void SceneRenderer::present_target(const HeldPicture& frame) {
  // A textured triangle over the window: the picture bilinearly scaled, or at the
  // window's size through the edge filter. It goes onto the window itself even where a
  // picture stands for the window, since it writes every pixel there once either way
  // and copying a picture would write them all again.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, frame.width, frame.height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.UseProgram(frame.smooth_edges ? edge_filter_.id() : upscale_.id());
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, scene_target_.image.id());
  gl.BindVertexArray(empty_vao_.id());
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

int SceneRenderer::render_bare(const BareFrame& frame, int width, int height, bool onto_window) {
  if (!frame.valid || !ok_) {
    return 0;
  }
  const int w = width > 0 ? width : frame.width;
  const int h = height > 0 ? height : frame.height;
  // One target per size asked for (the bench alternates two), so none is remade per call.
  auto it = std::find_if(bare_targets_.begin(), bare_targets_.end(),
                         [&](const Target& t) { return t.width == w && t.height == h; });
  if (it == bare_targets_.end()) {
    if (bare_targets_.size() >= 2) {
      bare_targets_.erase(bare_targets_.begin());
    }
    it = bare_targets_.emplace(bare_targets_.end());
  }
  Target& target = *it;
  ensure_target(target, w, h);
  gl.BindFramebuffer(GL_FRAMEBUFFER, onto_window ? 0 : target.framebuffer.id());
  gl.Viewport(0, 0, w, h);
  gl.ClearColor(frame.clear.x, frame.clear.y, frame.clear.z, 1.0F);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.Disable(GL_BLEND);
  gl.UseProgram(bare_program_.id());
  set_uniform(gl.GetUniformLocation(bare_program_.id(), "u_view_proj"), frame.view_proj);
  set_uniform(gl.GetUniformLocation(bare_program_.id(), "u_to_sun"), frame.to_sun);
  std::size_t total = 0;
  for (const auto& list : frame.by_mesh) {
    total += list.size();
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(BareInstance)), nullptr, GL_STREAM_DRAW);
  std::size_t offset = 0;
  int draws = 0;
  for (std::size_t m = 0; m < frame.by_mesh.size(); ++m) {
    const auto& list = frame.by_mesh[m];
    if (list.empty()) {
      continue;
    }
    const auto bytes = list.size() * sizeof(BareInstance);
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_.id());
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), list.data());
    const Mesh& mesh = meshes_[m];
    gl.BindVertexArray(mesh.vao.id());
    bind_instances(offset, sizeof(BareInstance), true);
    gl.DrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                             static_cast<GLsizei>(list.size()));
    ++draws;
    offset += bytes;
  }
  bare_triangles_ = 0;
  for (std::size_t m = 0; m < frame.by_mesh.size(); ++m) {
    bare_triangles_ += meshes_[m].index_count / 3 * static_cast<int>(frame.by_mesh[m].size());
  }
  gl.BindVertexArray(0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  return draws;
}

}  // namespace tr
