#include "platform/render/AdaptiveQuality.h"

#include <algorithm>
#include <array>

namespace tr {

namespace {

// The features given up, costliest for what they show first on a software GL: the
// edge filter, each shadow map halving, then the resolution, the shadowed distance, the drawn
// distance and the point lights, each straight to the floor's, and last the shadows
// themselves when the floor has none.
enum class Feature { SmoothEdges, ShadowSize, Resolution, ShadowDistance, DrawDistance, PointLights, Shadows };

std::vector<Feature> ladder(const QualityLevel& level, const QualityLevel& floor) {
  std::vector<Feature> steps;
  if (level.smooth_edges && !floor.smooth_edges) {
    steps.push_back(Feature::SmoothEdges);
  }
  const int smallest = floor.shadows ? floor.shadow_resolution : 1024;
  for (int size = level.shadow_resolution; level.shadows && size > smallest; size /= 2) {
    steps.push_back(Feature::ShadowSize);
  }
  if (level.resolution_scale > floor.resolution_scale) {
    steps.push_back(Feature::Resolution);
  }
  if (level.shadows && floor.shadows && level.shadow_distance > floor.shadow_distance) {
    steps.push_back(Feature::ShadowDistance);
  }
  if (level.draw_distance > floor.draw_distance) {
    steps.push_back(Feature::DrawDistance);
  }
  if (level.point_lights > floor.point_lights) {
    steps.push_back(Feature::PointLights);
  }
  if (level.shadows && !floor.shadows) {
    steps.push_back(Feature::Shadows);
  }
  return steps;
}

}  // namespace

int AdaptiveQuality::floor_of(int index) {
  // Ultra and Very High keep Medium's shadows; High and Medium keep Low's look; Low
  // keeps Very Low's.
  static constexpr std::array<int, kQualityLevelCount> kFloors{0, 0, 1, 1, 2, 2};
  return kFloors[static_cast<std::size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

int AdaptiveQuality::step_count(int index) {
  return static_cast<int>(ladder(quality_level(index), quality_level(floor_of(index))).size());
}

QualityLevel AdaptiveQuality::adapted(int index, int steps) {
  QualityLevel q = quality_level(index);
  const QualityLevel& floor = quality_level(floor_of(index));
  const std::vector<Feature> features = ladder(q, floor);
  const auto taken = static_cast<std::size_t>(std::clamp(steps, 0, static_cast<int>(features.size())));
  for (std::size_t i = 0; i < taken; ++i) {
    switch (features[i]) {
      case Feature::SmoothEdges:
        q.smooth_edges = false;
        break;
      case Feature::ShadowSize:
        q.shadow_resolution /= 2;
        break;
      case Feature::Resolution:
        q.resolution_scale = floor.resolution_scale;
        break;
      case Feature::ShadowDistance:
        q.shadow_distance = floor.shadow_distance;
        break;
      case Feature::DrawDistance:
        q.draw_distance = floor.draw_distance;
        break;
      case Feature::PointLights:
        q.point_lights = floor.point_lights;
        break;
      case Feature::Shadows:
        q.shadows = false;
        q.shadow_resolution = 0;
        q.shadow_distance = 0.0F;
        break;
    }
  }
  return q;
}

void AdaptiveQuality::reset(int index) {
  level_ = std::clamp(index, 0, kQualityLevelCount - 1);
  steps_ = 0;
  start_windows();
  up_window_ = kUpWindow;
  since_up_ = -1;
}

bool AdaptiveQuality::add_frame(double seconds) {
  if (level_ < 0) {
    return false;
  }
  if (since_up_ >= 0) {
    ++since_up_;
  }
  const bool over = seconds > kBudget;
  ++frames_;
  over_ += over ? 1 : 0;
  ++steady_frames_;
  steady_over_ += over ? 1 : 0;
  roomy_ = seconds <= kBudget * kRoom ? roomy_ + 1 : 0;
  // Down: a third of a short window over budget, or more than a few frames in every
  // hundred of a long one.
  bool down = false;
  if (frames_ >= kDownWindow) {
    down = over_ * 3 >= frames_;
    frames_ = 0;
    over_ = 0;
  }
  if (steady_frames_ >= kSteadyWindow) {
    down = down || steady_over_ * kSteadyShare > steady_frames_;
    steady_frames_ = 0;
    steady_over_ = 0;
  }
  if (down && steps_ < step_count(level_)) {
    // A step up that had to be taken back soon after waits longer next time.
    if (since_up_ >= 0 && since_up_ < 2 * kUpWindow) {
      up_window_ = std::min(kMaxUpWindow, up_window_ * 2);
    }
    since_up_ = -1;
    ++steps_;
    start_windows();
    return true;
  }
  // Up: a long run of frames with room to spare.
  if (roomy_ >= up_window_ && steps_ > 0) {
    --steps_;
    start_windows();
    since_up_ = 0;
    return true;
  }
  return false;
}

void AdaptiveQuality::start_windows() {
  // Each window judges the steps in force for all of its frames.
  frames_ = 0;
  over_ = 0;
  steady_frames_ = 0;
  steady_over_ = 0;
  roomy_ = 0;
}

}  // namespace tr
