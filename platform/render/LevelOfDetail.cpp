#include "platform/render/LevelOfDetail.h"

#include <limits>

namespace tr {

DrawDetail LevelOfDetail::choose(float screen_radius, DrawDetail previous, const Thresholds& thresholds) {
  // Each switch between level i and i + 1 is decided on its own: from the finer side
  // the instance must shrink past the lower edge of the band, from the coarser side
  // grow past its upper edge. The detail is the number of switches it is past.
  const auto was = static_cast<std::size_t>(previous);
  std::size_t level = 0;
  for (std::size_t i = 0; i < thresholds.below.size(); ++i) {
    const float at = thresholds.below[i];
    const bool coarser = was <= i ? screen_radius < at * (1.0F - thresholds.hysteresis)
                                  : screen_radius <= at * (1.0F + thresholds.hysteresis);
    if (coarser) {
      level = i + 1;
    }
  }
  return static_cast<DrawDetail>(level);
}

float LevelOfDetail::screen_radius(float radius, float distance, float pixels_at_one) {
  if (distance <= radius) {
    return std::numeric_limits<float>::max();
  }
  return radius / distance * pixels_at_one;
}

MeshDetail LevelOfDetail::mesh_detail(DrawDetail detail) {
  switch (detail) {
    case DrawDetail::Full:
      return MeshDetail::Full;
    case DrawDetail::Coarse:
      return MeshDetail::Coarse;
    case DrawDetail::Far:
    case DrawDetail::Hidden:
      break;
  }
  return MeshDetail::Far;
}

}  // namespace tr
