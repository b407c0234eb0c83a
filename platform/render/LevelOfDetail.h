#pragma once

#include <array>
#include <cstdint>

#include "platform/render/PrimitiveMeshes.h"

namespace tr {

// The detail an instance is drawn at, finest first. Full, Coarse and Far draw the
// shape's mesh of that detail; Hidden draws nothing (the instance is smaller than a
// pixel, where the rasteriser would drop it anyway but only after setting it up).
enum class DrawDetail : std::uint8_t { Full = 0, Coarse = 1, Far = 2, Hidden = 3 };

// Picks each instance's detail from how large it shows on screen, with a band round
// every switch so an instance near one does not flick between levels as the camera
// creeps: it goes coarser only once it is `hysteresis` smaller than the switch size
// and finer again only once it is that much larger. The renderer keeps each instance's
// last detail for the next frame.
class LevelOfDetail {
 public:
  struct Thresholds {
    // Screen radius in pixels below which an instance leaves Full, Coarse and Far.
    // Full goes at 28 px: a near tree crown switching back up at 40 px (48 with the
    // band) showed its coarse outline's flat facets round off in a capture of the
    // bench route; at 28 (34) the coarse outline strays about a pixel from the circle,
    // for about 4 % more triangles on that route.
    std::array<float, 3> below{28.0F, 9.0F, 0.5F};
    float hysteresis = 0.2F;  // share of the switch size
  };

  // The detail for an instance of `screen_radius` pixels that was drawn at `previous`.
  [[nodiscard]] static DrawDetail choose(float screen_radius, DrawDetail previous, const Thresholds& thresholds);
  [[nodiscard]] static DrawDetail choose(float screen_radius, DrawDetail previous) {
    return choose(screen_radius, previous, Thresholds{});
  }

  // The radius in pixels of a sphere of `radius` at `distance` from the eye, through a
  // perspective whose pixels per unit at one unit of distance are `pixels_at_one`
  // (the target's height / (2 tan(fov / 2))). Inside the sphere counts as huge.
  [[nodiscard]] static float screen_radius(float radius, float distance, float pixels_at_one);

  // The mesh a detail draws (Hidden has none; it maps to Far).
  [[nodiscard]] static MeshDetail mesh_detail(DrawDetail detail);
};

}  // namespace tr
