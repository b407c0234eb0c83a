#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace tr {

class MeshRenderer;
class SceneObject;

// What a stamp may set; an option left empty takes its default.
struct DecalOptions {
  std::optional<float> size;           // side of the projector's square, metres (default 1)
  std::optional<Color> color;          // multiplies the decal's texels (default white)
  std::optional<float> angle_degrees;  // turn of the decal about the projector's axis (default 0)
  std::optional<float> alpha;          // opacity 0..1 (default 1)
};

// Paints decals into the textures of a target's meshes as an orthographic projector
// would cast them. The projector stands at `position`, looks along `rotation`'s
// forward (+Z) and covers a square of `size` across and `size` × kDepthPerSize deep
// from its position. A texel is painted when the surface point it shows (found
// through the mesh's texture coordinates) falls inside that box and its triangle
// faces the projector; the decal's texel there, times the colour, is laid over it
// with the decal's alpha times the opacity.
//
// Every mesh renderer on the target and below it whose material has a texture in the
// selected slot (Material::kMainTexture until set_texture_property) is painted. The
// first stamp on a texture keeps a copy of it as it was; restore puts that copy back
// under the same footprint (the opacity blends between the two), so erasing is exact.
class DecalPainter {
 public:
  static constexpr float kDepthPerSize = 4.0F;

  void create_decal(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
                    const DecalOptions& options);
  void restore(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
               const DecalOptions& options);
  // How deep the projector's box reaches, metres; empty (the default): size ×
  // kDepthPerSize. A painter aiming from a camera sets its reach to the far surface it
  // paints. There is no occlusion: every surface in the box that faces the projector
  // is painted.
  void set_depth(std::optional<float> depth) { depth_ = depth; }
  // The material slot later operations paint into; stays in force.
  void set_texture_property(std::string slot) { slot_ = std::move(slot); }
  [[nodiscard]] const std::string& texture_property() const { return slot_; }

 private:
  // The decal's texels as stamped: tinted, opaque, with the amount (0..255) each lays
  // down.
  struct StampTexel {
    Rgba8 color;
    int amount = 0;
  };
  // What the painter keeps of each texture painted so far: its unpainted texels, and
  // the number of the last stamp that reached each texel (so a texel shown by several
  // triangles or parts takes one stamp, without clearing a buffer per stamp).
  struct Kept {
    std::vector<Rgba8> original;
    std::vector<std::uint32_t> last_stamp;
  };

  void stamp(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
             const DecalOptions& options, bool erase);
  // The decal's stamp texels for this tint and opacity, rebuilt only when one changes.
  void prepare_stamp(const Texture& decal, const Color& tint, float opacity);

  std::string slot_ = "main";
  std::optional<float> depth_;
  std::map<const Texture*, Kept> kept_;
  std::uint32_t stamp_number_ = 0;
  // Kept between stamps so a stamp allocates nothing once the first has been made.
  std::vector<MeshRenderer*> renderers_;
  std::vector<StampTexel> stamp_texels_;
  const Texture* stamp_decal_ = nullptr;
  std::uint64_t stamp_revision_ = 0;
  Color stamp_tint_{-1.0F, -1.0F, -1.0F, -1.0F};
  float stamp_opacity_ = -1.0F;
};

}  // namespace tr
