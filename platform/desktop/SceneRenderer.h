#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/GlTextureCache.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"

namespace tr {

class Camera;
class Light;
class ParticleEmitter;
class TextureProjector;

// What one frame of the scene cost the GL.
struct SceneFrameStats {
  int draw_calls = 0;
  int instances = 0;       // mesh instances drawn in the main pass
  int shadow_casters = 0;  // instances drawn into the shadow map
  int particles = 0;
  bool camera = false;   // false: no active camera, only a clear
  int render_width = 0;  // the 3D pass's resolution after the quality's scale
  int render_height = 0;
  int samples = 0;
};

// One instance as the bench's bare pass draws it: every mesh of the frame in one
// instanced draw per primitive shape, coloured per instance.
struct BareInstance {
  glm::mat4 model{1.0F};
  glm::vec4 color{1.0F};
};

struct BareFrame {
  std::array<std::vector<BareInstance>, 5> by_mesh;
  glm::mat4 view_proj{1.0F};
  Vec3 to_sun{0.0F, 1.0F, 0.0F};
  Vec3 clear{0.0F};
  int width = 0;
  int height = 0;
  bool valid = false;
};

// Draws the loaded scene from the active camera: every drawn MeshRenderer instanced
// by mesh and main texture (the material's colour goes with each instance, so
// materials that differ only in colour share a draw), lit by the ambient light, the sun (with a shadow map when the
// quality level has shadows) and up to four point lights; then the sky, the particles
// and the transparent meshes; fog up to the draw distance; the texture projector's
// picture on what it covers. The pass renders at the quality level's resolution
// scale and sample count into its own target and is scaled onto the window.
class SceneRenderer {
 public:
  explicit SceneRenderer(GlTextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // False when a program failed to build (logged); render() then only clears.
  [[nodiscard]] bool ok() const { return ok_; }

  // Draws into the default framebuffer, `width` × `height` pixels.
  void render(Runtime& runtime, int width, int height, SceneFrameStats& stats);

  // The camera the last render() drew from; null when none (or it is gone since).
  [[nodiscard]] Camera* drawn_camera() const { return camera_.get(); }

  // The geometry the last render() drew, for the bare pass.
  [[nodiscard]] const BareFrame& last_frame() const { return bare_; }
  // Draws `frame` with the least the GL needs: one instanced draw per shape, one
  // light, no shadows, sky, fog, UI or blending, into an offscreen target of
  // `width` × `height` (the frame's own 3D size when 0). Returns the draw calls made.
  int render_bare(const BareFrame& frame, int width = 0, int height = 0);
  // Keeps (or stops keeping) the per-frame copy of the geometry for render_bare.
  void set_keep_bare_frame(bool keep) { keep_bare_ = keep; }

 private:
  struct Mesh {
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    int index_count = 0;
  };
  struct Target {
    GlFramebuffer framebuffer;
    GlRenderbuffer color;  // multisampled targets
    GlTexture image;       // the others: their colour as a texture, for the upscale
    GlRenderbuffer depth;
    int width = 0;
    int height = 0;
    int samples = 0;
  };
  struct Item {
    const Texture* texture = nullptr;  // the material's main texture; null when none
    glm::mat4 model{1.0F};
    glm::vec4 color{1.0F};
    Vec3 center{0.0F};
    float radius = 0.0F;
    float distance = 0.0F;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    bool cast_shadows = true;
    bool receive_shadows = true;  // and, once culled, within this frame's shadowed distance
    bool point_lit = false;       // within the reach of one of the frame's point lights
  };
  // One compiled variant of the lit program (see SceneShaders.h) and its uniforms.
  struct LitVariant {
    GlProgram program;
    std::array<glapi::Int, 24> at{};  // uniform locations, by the .cpp's LitUniform
    std::uint64_t frame = 0;          // the frame whose shared uniforms it holds
    bool failed = false;
    bool warm = false;  // drawn with once: the GL has compiled it for the pass's state
  };
  struct SkyLocations {
    glapi::Int inverse_projection, inverse_rotation, top, horizon, bottom, to_sun, sun_color, textured, texture, tint;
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
    std::array<float, 16> point_positions{};
    std::array<float, 16> point_colors{};
    glm::mat4 shadow_matrix{1.0F};
    glm::vec4 shadow{0.0F};
    glm::mat4 projector_matrix{1.0F};
    glm::vec4 projector_color{1.0F};
  };
  struct Group {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    const Texture* texture = nullptr;
    bool receive_shadows = true;
    bool point_lit = false;
    float nearest = 0.0F;
    std::vector<const Item*> items;
  };

  void build_meshes();
  bool build_programs();
  void ensure_target(Target& target, int width, int height, int samples);
  // The sun's shadow maps, two taking turns. Each frame draws one from this frame's
  // casters while its 3D pass reads the other, drawn the frame before: the rasteriser
  // threads then draw the new map while the pass is being set up, instead of the pass
  // waiting for it. Casters that move are shadowed where they stood a frame ago.
  struct ShadowMap {
    GlFramebuffer framebuffer;
    GlTexture depth;
    glm::mat4 light_matrix{1.0F};
    Vec3 center{0.0F};  // the middle of the square it covers
    Vec3 to_sun{0.0F};
    std::uint64_t frame = 0;  // the frame it was drawn in (frames count from 1)
  };
  void ensure_shadow_maps(int size);
  void collect(Runtime& runtime);
  // `radius`: half the side of the map's square, in world units.
  void draw_shadow_map(ShadowMap& map, const glm::mat4& light_matrix, float radius, SceneFrameStats& stats);
  // Points the instance attributes at the instance buffer from `offset` bytes on.
  void bind_instances(std::size_t offset, std::size_t stride, bool with_color);
  [[nodiscard]] LitVariant* lit_variant(unsigned features);
  // Binds the variant for `features`, with the frame's shared uniforms; null when it
  // does not build.
  LitVariant* use_lit(unsigned features);
  void draw_groups(std::vector<Group>& groups, bool transparent, unsigned frame_features, SceneFrameStats& stats);
  // Draws nothing, visibly, with the lit variants this frame's level may come to use
  // and has not used yet, a few each frame: a software GL compiles a program for its
  // state at its first draw, which would otherwise stall whichever frame first shows
  // a new combination (a texture in reach of a light, a see-through pane in shadow).
  void warm_up(unsigned frame_features, int max_points);
  void draw_sky(const glm::mat4& projection, const glm::mat4& view, const Vec3& to_sun, const Vec3& sun_color,
                SceneFrameStats& stats);
  void draw_particles(const Camera& camera, const glm::mat4& view_proj, SceneFrameStats& stats);
  // Puts the 3D pass (`rw` × `rh`, in scene_target_) onto the window.
  void present_target(int rw, int rh, int width, int height, SceneFrameStats& stats);

  GlTextureCache& textures_;
  bool ok_ = false;
  bool keep_bare_ = false;
  // Every primitive shape at full detail, then every one coarse.
  static constexpr std::size_t kMeshSlots = 2 * kPrimitiveMeshCount;
  [[nodiscard]] const Mesh& mesh_of(PrimitiveMesh shape, MeshDetail detail) const {
    return meshes_[static_cast<std::size_t>(shape) + (detail == MeshDetail::Coarse ? kPrimitiveMeshCount : 0)];
  }
  std::array<Mesh, kMeshSlots> meshes_;
  GlBuffer instance_buffer_;
  std::size_t instance_capacity_ = 0;
  GlVertexArray empty_vao_;
  GlVertexArray particle_vao_;
  GlBuffer particle_buffer_;
  std::array<LitVariant, 256> lit_variants_;
  LitFrame lit_frame_;
  std::uint64_t frame_number_ = 0;
  GlProgram depth_;
  GlProgram sky_;
  SkyLocations sky_at_{};
  GlProgram particle_;
  GlProgram bare_program_;
  GlProgram upscale_;
  Target scene_target_;
  Target resolve_target_;
  std::vector<Target> bare_targets_;
  std::array<ShadowMap, 2> shadow_maps_;  // see ShadowMap
  int shadow_size_ = 0;
  int max_samples_ = 0;  // what the GL's multisampled targets allow

  // Per frame, kept between frames so their memory is reused.
  struct WalkStep {
    const SceneObject* object;
    glm::mat4 parent;
  };
  std::vector<WalkStep> walk_;
  std::vector<Item> items_;
  std::vector<Group> opaque_;
  std::vector<Group> transparent_;
  std::vector<float> instance_scratch_;
  std::vector<const Item*> casters_;
  std::vector<const Light*> point_lights_;
  const Light* sun_ = nullptr;
  const TextureProjector* projector_ = nullptr;
  Ref<Camera> camera_;  // the camera last drawn from
  std::vector<const ParticleEmitter*> emitters_;
  BareFrame bare_;
};

}  // namespace tr
