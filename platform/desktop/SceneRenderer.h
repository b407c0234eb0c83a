#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/GlTextureCache.h"
#include "platform/desktop/LitPrograms.h"
#include "platform/render/CullBlock.h"
#include "platform/render/DetailSwitch.h"
#include "platform/render/LevelOfDetail.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"

namespace tr {

class Camera;
class Component;
class Light;
class ParticleEmitter;
class TextureProjector;

// What one frame of the scene cost the GL.
struct SceneFrameStats {
  int draw_calls = 0;
  int instances = 0;                // mesh instances drawn in the main pass
  int shadow_casters = 0;           // instances drawn into the shadow map
  int moving_casters = 0;           // of them, those outside the city blocks, drawn every frame
  bool fixed_shadow_drawn = false;  // the blocks' casters were drawn again this frame
  int blocks = 0;                   // city blocks (CullBlock) in the scene
  int blocks_skipped = 0;           // of them, skipped whole: outside the view and the shadow map
  std::array<int, 4> details{};     // 3D-pass instances at each DrawDetail (Hidden: dropped)
  int triangles = 0;                // triangles the 3D pass submitted
  int full_triangles = 0;           // what the same instances would cost at full detail
  int particles = 0;
  bool camera = false;   // false: no active camera, only a clear
  int render_width = 0;  // the 3D pass's resolution after the quality's scale
  int render_height = 0;
  bool smooth_edges = false;  // the picture went through the edge filter
  // The frame's own thread, handing the frame to the GL: the sun's shadow map, and the
  // 3D pass (the sky, the particles and the see-through meshes included).
  double shadow_seconds = 0.0;
  double pass_seconds = 0.0;
};

// One instance as the bench's bare pass draws it: every mesh of the frame in one
// instanced draw per primitive shape and detail, coloured per instance.
struct BareInstance {
  glm::mat4 model{1.0F};
  glm::vec4 color{1.0F};
};

struct BareFrame {
  // Shape + detail * kPrimitiveMeshCount.
  std::array<std::vector<BareInstance>, kPrimitiveMeshCount * kMeshDetailCount> by_mesh;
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

  // Draws into the default framebuffer, `width` × `height` pixels: prepare(),
  // hand_over(), draw(), then finish().
  void render(Runtime& runtime, int width, int height, SceneFrameStats& stats);
  // A frame in three steps. prepare() reads the scene and works out what to draw into
  // a frame of its own, with no GL call but texture uploads. hand_over() makes that
  // frame the one draw() hands to the GL, and the other one free for the next
  // prepare(). So a frame can be drawn on the GL's own thread while the game's next
  // frame runs and is prepared: draw() reads nothing of the scene, only what prepare()
  // copied out of it. hand_over() must not run while draw() does.
  void prepare(Runtime& runtime, int width, int height, SceneFrameStats& stats);
  void hand_over();
  // `before_pass`, when given, runs between the shadow map and the 3D pass: the
  // front-end presents the frame before there, so that the shadow map is handed over
  // while the GL finishes that frame's last pixels.
  void draw(SceneFrameStats& stats, const std::function<void()>& before_pass = {});
  // A 3D pass drawn into a target of its own (scaled, or through the edge filter) is
  // put onto the window itself (never its picture) only by finish(): reading the target makes a
  // software GL wait for every pixel of the pass, so a front-end that presents each
  // frame from the GL's thread calls it just before, once the next frame's shadow map
  // has given the GL that time. Anything drawn over the picture (the UI) comes after
  // finish().
  [[nodiscard]] bool unfinished() const { return on_hold_; }
  void finish();
  // Draws what would go onto the window into a picture of the window's size instead,
  // two in turn, so that another context can put one on the window while the next is
  // drawn (but for held pictures, which finish() puts onto the window itself). window_framebuffer() is what stands for
  // the window (0 when it is itself), window_picture() the texture that holds the last frame drawn.
  void set_window_offscreen(bool offscreen) { offscreen_window_ = offscreen; }
  [[nodiscard]] glapi::Uint window_framebuffer() const;
  [[nodiscard]] glapi::Uint window_picture() const { return window_targets_[window_index_].image.id(); }
  // Collects the scene; true when it draws nothing but a clear (no meshes, particles or
  // camera-less content), with that clear's colour in `clear`. prepare_collected()
  // then prepares the frame without walking the scene again.
  [[nodiscard]] bool collect_plain(Runtime& runtime, Color& clear);
  void prepare_collected(Runtime& runtime, int width, int height, SceneFrameStats& stats);

  // The camera the last render() drew from; null when none (or it is gone since).
  [[nodiscard]] Camera* drawn_camera() const { return camera_.get(); }

  // The geometry the last render() drew, for the bare pass.
  [[nodiscard]] const BareFrame& last_frame() const { return bare_; }
  // Draws `frame` with the least the GL needs: one instanced draw per shape, one
  // light, no shadows, sky, fog, UI or blending, into an offscreen target of
  // `width` × `height` (the frame's own 3D size when 0). Returns the draw calls made.
  // `onto_window`: into the default framebuffer instead (the window must be that size).
  int render_bare(const BareFrame& frame, int width = 0, int height = 0, bool onto_window = false);
  // The triangles the last render_bare drew.
  [[nodiscard]] int bare_triangles() const { return bare_triangles_; }
  // Keeps (or stops keeping) the per-frame copy of the geometry for render_bare.
  void set_keep_bare_frame(bool keep) { keep_bare_ = keep; }
  // Lists (or stops listing) each frame the instances whose drawn form changed from
  // the frame before while they were in view both times: a capture of a drive checks
  // them for switches that show. Off in play: it keeps a set of each frame's instances.
  void set_record_switches(bool record);
  // The last render()'s switches (empty when not recording).
  [[nodiscard]] const std::vector<DetailSwitch>& last_switches() const { return switches_; }

 private:
  struct Mesh {
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    int index_count = 0;
  };
  // An offscreen picture: its colour as a texture, for the upscale or the edge filter.
  struct Target {
    GlFramebuffer framebuffer;
    GlTexture image;
    GlRenderbuffer depth;
    int width = 0;
    int height = 0;
  };
  struct Item {
    const Texture* texture = nullptr;  // the material's main texture; null when none
    glm::mat4 model{1.0F};
    glm::vec4 color{1.0F};
    Vec3 center{0.0F};
    float radius = 0.0F;
    float distance = 0.0F;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    MeshDetail detail = MeshDetail::Full;  // chosen in cull()
    const MeshRenderer* source = nullptr;  // keeps the detail for the next frame's choice
    bool cast_shadows = true;
    bool receive_shadows = true;  // and, once culled, within this frame's shadowed distance
    bool point_lit = false;       // within the reach of one of the frame's point lights
    bool fixed = false;           // a piece of a city block, which stands still
    std::uint32_t group = 0;      // opaque: its group's index while grouping
  };
  struct SkyLocations {
    glapi::Int inverse_projection, inverse_rotation, top, horizon, bottom, to_sun, sun_color, textured, texture, tint;
  };
  // Items drawn with one instanced draw: the same mesh, texture and lit features.
  // `first` and `count` are its range in its pass's item list.
  struct Group {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    MeshDetail detail = MeshDetail::Full;
    const Texture* texture = nullptr;
    glapi::Uint texture_name = 0;  // its GL copy, looked up by prepare()
    bool receive_shadows = true;
    bool point_lit = false;
    float nearest = 0.0F;
    std::size_t first = 0;
    std::size_t count = 0;
    // The grouping rule, for the opaque and the see-through pass alike.
    [[nodiscard]] bool holds(const Item& item) const;
    [[nodiscard]] static Group of(const Item& item, std::size_t first);
  };
  // What the frame is drawn from and at: camera, quality level, sizes, sun, fog.
  struct FrameView {
    const Camera* camera = nullptr;
    const QualityLevel* quality = nullptr;
    int width = 0;  // the window's
    int height = 0;
    int rw = 0;  // the 3D pass's, after the level's resolution scale
    int rh = 0;
    bool smooth_edges = false;
    float far = 0.0F;
    glm::mat4 projection{1.0F};
    glm::mat4 view{1.0F};
    glm::mat4 view_proj{1.0F};
    Vec3 eye{0.0F};
    Vec3 forward{0.0F, 0.0F, 1.0F};
    bool shadows = false;  // the level has them and the sun casts them
    bool night = false;    // the sun is too dim to matter: no shadow map, the night's point lights
    Vec3 to_sun{0.3F, 0.8F, 0.2F};
    Vec3 sun_color{0.0F};
    Vec3 ambient{0.0F};
    Vec3 fog_color{0.0F};
    float pixels_at_one = 1.0F;  // pixels of the 3D pass per unit at one unit of distance
  };
  // Where the sun's shadow map lies this frame (see place_shadow_map).
  struct ShadowSquare {
    glm::mat4 light_matrix{1.0F};
    Vec3 center{0.0F};
    Vec3 aim{0.0F};       // the middle it would have if it followed the camera smoothly
    float radius = 1.0F;  // half its side, in world units
  };

  // What the sky looks like this frame.
  struct SkyLook {
    Color top;
    Color horizon;
    Color bottom;
    bool textured = false;
    Color tint = Color::white();
    glapi::Uint texture = 0;
  };
  enum class Kind : std::uint8_t { Nothing, Clear, Frame };
  // One frame as prepare() leaves it for draw(): everything draw() needs from the
  // scene, copied, so the scene may change while it is drawn.
  struct PreparedFrame {
    Kind kind = Kind::Nothing;
    std::uint64_t number = 0;  // frames count from 1
    QualityLevel quality;      // the frame's, adaptation applied; view.quality points here
    FrameView view;
    Color clear;          // a Clear frame's colour
    ShadowSquare square;  // when it has shadows
    std::vector<Item> items;
    std::vector<Group> opaque;
    std::vector<Group> transparent;
    std::vector<const Item*> opaque_items;  // by group (see Group)
    std::vector<const Item*> transparent_items;
    LitFrame lit;  // all but the shadow map's part, which draw() fills in
    bool projector = false;
    glapi::Uint projector_texture = 0;
    SkyLook sky;
    std::vector<float> particles;  // 8 floats each: the covering ones, then the additive ones
    std::size_t covering = 0;
    Vec3 camera_right{1.0F, 0.0F, 0.0F};
    Vec3 camera_up{0.0F, 1.0F, 0.0F};
  };

  void build_meshes();
  bool build_programs();
  void ensure_target(Target& target, int width, int height);
  // What a map's fixed casters were drawn from: which pieces, at which detail, where
  // (gather_casters' signature), and from where the sun saw them.
  struct FixedCasters {
    bool drawn = false;
    std::uint64_t signature = 0;
    glm::mat4 light_matrix{1.0F};
    [[nodiscard]] bool same(std::uint64_t s, const glm::mat4& m) const {
      return drawn && signature == s && light_matrix == m;
    }
  };
  // The sun's shadow maps, two taking turns. Each frame draws one from this frame's
  // casters while its 3D pass reads the other, drawn the frame before: the rasteriser
  // threads then draw the new map while the pass is being set up, instead of the pass
  // waiting for it. Casters that move are shadowed where they stood a frame ago.
  struct ShadowMap {
    GlFramebuffer framebuffer;
    GlTexture depth;
    glm::mat4 light_matrix{1.0F};
    Vec3 aim{0.0F};  // the square's aim (ShadowSquare::aim) when it was drawn
    Vec3 to_sun{0.0F};
    std::uint64_t frame = 0;  // the frame it was drawn in (frames count from 1)
    // Which fixed casters it holds under its moving ones, and the texel rectangles (x0,
    // y0, x1, y1) its moving casters covered: what must be put back before the next.
    FixedCasters fixed;
    std::vector<glm::ivec4> moved;
  };
  // The shadow of the fixed casters (the city blocks' pieces) alone, drawn again only
  // when the square steps, the sun turns or those casters change, and only once a map
  // needs rectangles put back from it. Each frame's map is these casters with the
  // moving ones drawn over them: the rectangles the map's moving casters covered last
  // time are copied back from here, then this frame's are drawn.
  struct FixedShadow {
    GlFramebuffer framebuffer;
    GlTexture depth;  // read by texel, without the depth comparison
    FixedCasters fixed;
  };
  // Where the square is held: it moves in steps (see shadow_square).
  struct HeldSquare {
    bool valid = false;
    Vec3 to_sun{0.0F};
    float step = 0.0F;
    Vec3 middle{0.0F};  // in the sun's view
  };
  void ensure_shadow_maps(int size);
  // The frame's steps, in order (see render()).
  // 1: one walk of the scene collects meshes, lights, emitters, projector and camera.
  // Blocks (CullBlock) are put aside for walk_blocks, once the view is known.
  void collect(Runtime& runtime);
  // Makes walk_plan_ again from the scene's tree (see WalkNode).
  void plan_walk(Runtime& runtime);
  // Walks the plan's nodes [first, end); outside a block (`block` null) a node with an
  // enabled CullBlock is put aside whole.
  void walk(std::uint32_t first, std::uint32_t end, Camera*& chosen, CullBlock* block);
  void collect_component(Component& component, const glm::mat4& world, Camera*& chosen);
  // 1b: the blocks the view or the shadow map may show, walked; the rest skipped whole.
  void walk_blocks(const FrameView& frame, SceneFrameStats& stats);
  // Places this frame's square (kept in square_), moving it only in steps.
  [[nodiscard]] ShadowSquare shadow_square(const FrameView& frame);
  [[nodiscard]] static Item item_of(const MeshRenderer& renderer, const glm::mat4& world);
  [[nodiscard]] FrameView frame_view(Runtime& runtime, const Camera& camera, int width, int height);
  // 2: the nearest point lights, culling, then grouping into instanced draws.
  void choose_point_lights(const FrameView& frame);
  // The night's step of choose_point_lights: the lights whose reach is in view, nearest
  // the part of the view just ahead of the camera first.
  void light_the_night(const FrameView& frame, std::size_t budget);
  // Culls per instance and picks each one's detail (LevelOfDetail).
  void cull(const FrameView& frame, SceneFrameStats& stats);
  // Records the switch of a culled item in view (see set_record_switches).
  void note_switch(const FrameView& frame, const Item& item, DrawDetail previous, DrawDetail detail);
  void group_opaque();
  void group_transparent();
  // 3: the shadow map drawn this frame; returns the one the pass reads (this frame's
  // or the frame before's), null without shadows.
  [[nodiscard]] const ShadowMap* place_shadow_map(const FrameView& frame, SceneFrameStats& stats);
  // 4: the 3D pass. Returns true when the pass draws straight onto the window.
  void set_pass_state();
  bool bind_pass_target(const FrameView& frame);
  // Fills the lit programs' shared uniforms; returns the frame's lit features.
  void light_frame(PreparedFrame& frame);
  void look_up_textures(Runtime& runtime, PreparedFrame& frame);
  void gather_particles(const Camera& camera, PreparedFrame& frame);
  [[nodiscard]] unsigned shade_frame(const PreparedFrame& frame, const ShadowMap* shadow);
  void bind_frame_textures(const ShadowMap* shadow);
  void draw_passes(const FrameView& frame, unsigned features, SceneFrameStats& stats);
  // The warm-up's draw with the bound variant (see LitPrograms::warm_up).
  void draw_nothing(bool translucent, bool& uploaded);
  // Without a camera (or a program): the window cleared, nothing more.
  void clear_only(const Color& clear, int width, int height);
  // The copy of the frame's geometry for render_bare.
  void keep_bare_frame(const PreparedFrame& frame);
  // The sun's map for this frame: the texels its moving casters covered last time put
  // back from the fixed casters' map, or, when the fixed casters changed since it was
  // drawn, the fixed casters drawn into it afresh; then the moving casters over it.
  void draw_shadow_map(ShadowMap& map, const ShadowSquare& square, SceneFrameStats& stats);
  // Picks the casters reaching into the square, each at its detail, sorted by mesh and
  // split into fixed_order_ and moving_order_; returns the fixed ones' signature.
  std::uint64_t gather_casters(const ShadowSquare& square);
  // Clears the map bound at `framebuffer`, its border included, and draws the fixed
  // casters into it.
  FixedCasters draw_fixed_casters(const GlFramebuffer& framebuffer, const glm::mat4& light_matrix,
                                  std::uint64_t signature, SceneFrameStats& stats);
  // Fills `rects` with the texel rectangles this frame's moving casters may cover
  // (`radius`: half the side of the map's square, in world units).
  void moving_caster_rects(const glm::mat4& light_matrix, float radius, std::vector<glm::ivec4>& rects);
  // Draws the casters listed in `order` (indices into casters_), one draw per mesh slot.
  void draw_casters(const std::vector<std::size_t>& order, const glm::mat4& light_matrix, SceneFrameStats& stats);
  // Copies the fixed map's depth into the bound map over the texel rectangles.
  void restore_fixed(const std::vector<glm::ivec4>& rects, SceneFrameStats& stats);
  // Points the instance attributes at the instance buffer from `offset` bytes on.
  void bind_instances(std::size_t offset, std::size_t stride, bool with_color);
  // One instanced draw per group, their items' instances uploaded at once.
  void draw_groups(const std::vector<Group>& groups, const std::vector<const Item*>& items, bool transparent,
                   unsigned frame_features, SceneFrameStats& stats);
  void draw_sky(const PreparedFrame& frame, SceneFrameStats& stats);
  void draw_particles(const PreparedFrame& frame, SceneFrameStats& stats);
  // What finish() needs of the frame drawn into scene_target_, kept past the next
  // frame's prepare().
  struct HeldPicture {
    int width = 0;  // the window's
    int height = 0;
    bool smooth_edges = false;
  };
  // Puts the 3D pass (in scene_target_) onto the window: scaled, or through the edge
  // filter at the levels that smooth their edges.
  void present_target(const HeldPicture& picture);

  GlTextureCache& textures_;
  bool ok_ = false;
  bool keep_bare_ = false;
  int bare_triangles_ = 0;
  // Every primitive shape at full detail, then every one coarse, then far.
  static constexpr std::size_t kMeshSlots = kMeshDetailCount * kPrimitiveMeshCount;
  [[nodiscard]] static std::size_t slot_of(PrimitiveMesh shape, MeshDetail detail) {
    return static_cast<std::size_t>(shape) + static_cast<std::size_t>(detail) * kPrimitiveMeshCount;
  }
  [[nodiscard]] const Mesh& mesh_of(PrimitiveMesh shape, MeshDetail detail) const {
    return meshes_[slot_of(shape, detail)];
  }
  std::array<Mesh, kMeshSlots> meshes_;
  GlBuffer instance_buffer_;
  std::size_t instance_capacity_ = 0;
  GlVertexArray empty_vao_;
  GlVertexArray particle_vao_;
  GlBuffer particle_buffer_;
  LitPrograms lit_;
  std::uint64_t frame_number_ = 0;
  GlProgram depth_;
  GlProgram depth_copy_;
  GlVertexArray copy_vao_;
  GlBuffer copy_buffer_;
  GlProgram sky_;
  SkyLocations sky_at_{};
  GlProgram particle_;
  GlProgram bare_program_;
  GlProgram upscale_;
  GlProgram edge_filter_;
  Target scene_target_;
  std::vector<Target> bare_targets_;
  std::array<ShadowMap, 2> shadow_maps_;  // see ShadowMap
  FixedShadow fixed_shadow_;
  HeldSquare held_square_;
  std::array<PreparedFrame, 2> frames_;
  PreparedFrame* building_ = &frames_[0];  // prepare()'s
  PreparedFrame* drawing_ = &frames_[1];   // draw()'s
  HeldPicture held_;                       // the drawn frame's, while on_hold_
  bool on_hold_ = false;
  bool offscreen_window_ = false;  // see set_window_offscreen
  std::array<Target, 2> window_targets_;
  std::size_t window_index_ = 0;  // the last frame's
  int shadow_size_ = 0;

  // The scene's tree as the walk reads it, made again whenever the tree changes shape
  // (SceneObject::tree_version): in walk order, the objects holding a component the
  // renderer collects, or holding one further down, each with the place of its parent
  // (kNoParent for a root), the end of its subtree and the range of those components
  // in walk_components_. Only the transforms and the active and enabled flags are read
  // each frame, and whole subtrees with nothing to draw (the traffic's lanes, the
  // pedestrians' walks) cost nothing.
  static constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
  struct WalkNode {
    const SceneObject* object = nullptr;
    std::uint32_t parent = kNoParent;
    std::uint32_t end = 0;
    std::uint32_t first_component = 0;
    std::uint32_t end_component = 0;
  };
  std::vector<WalkNode> walk_plan_;
  std::vector<Component*> walk_components_;
  std::uint64_t walk_version_ = 0;
  const Runtime* walk_runtime_ = nullptr;  // the plan's, null before the first
  // Per frame, kept between frames so their memory is reused.
  std::vector<glm::mat4> walk_world_;  // each node's world matrix, this frame
  struct BlockStep {
    std::uint32_t node;  // in walk_plan_
    CullBlock* block;
  };
  std::vector<BlockStep> blocks_;     // put aside by collect() for walk_blocks()
  std::vector<const Item*> sorting_;  // group_opaque's second list
  std::vector<float> instance_scratch_;
  std::vector<const Item*> casters_;
  std::vector<std::size_t> caster_slots_;  // each caster's mesh slot
  std::vector<std::size_t> caster_order_;  // casters by slot
  std::vector<std::size_t> fixed_order_;   // of them, the fixed ones, then the moving ones
  std::vector<std::size_t> moving_order_;
  std::vector<std::uint8_t> touched_;  // the restore grid's tiles the moving casters cover
  std::vector<float> corners_;
  std::vector<const Light*> point_lights_;
  const Light* sun_ = nullptr;
  const TextureProjector* projector_ = nullptr;
  Ref<Camera> camera_;  // the camera last drawn from
  std::vector<const ParticleEmitter*> emitters_;
  BareFrame bare_;
  bool record_switches_ = false;
  std::vector<DetailSwitch> switches_;
  std::unordered_set<const MeshRenderer*> in_view_;         // this frame's instances in view
  std::unordered_set<const MeshRenderer*> in_view_before_;  // the frame before's
};

}  // namespace tr
