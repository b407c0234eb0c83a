#include "platform/render/RenderSettings.h"

#include <algorithm>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/render/AdaptiveQuality.h"

namespace tr {

const std::array<QualityLevel, kQualityLevelCount>& quality_levels() {
  // name, resolution scale, shadows, shadow map, shadow distance, draw distance, smoothed edges,
  // point lights, point lights at night
  // The two highest levels smooth their edges with a filter over the finished picture
  // rather than by multisampling, which more than doubles the 3D pass's cost on a
  // software GL for about the same smoothness (see docs/architecture.md).
  static constexpr std::array<QualityLevel, kQualityLevelCount> kLevels{{
      {"Very Low", 0.5F, false, 0, 0.0F, 150.0F, false, 0, 1},
      {"Low", 0.7F, false, 0, 0.0F, 220.0F, false, 0, 2},
      {"Medium", 1.0F, true, 1024, 40.0F, 320.0F, false, 2, 4},
      {"High", 1.0F, true, 2048, 70.0F, 450.0F, false, 4, 4},
      {"Very High", 1.0F, true, 2048, 110.0F, 600.0F, true, 4, 4},
      {"Ultra", 1.0F, true, 4096, 150.0F, 800.0F, true, 4, 4},
  }};
  return kLevels;
}

const QualityLevel& quality_level(int index) {
  return quality_levels()[static_cast<std::size_t>(std::clamp(index, 0, kQualityLevelCount - 1))];
}

QualityLevel current_quality(Runtime& runtime) {
  return AdaptiveQuality::adapted(runtime.globals().quality_level, runtime.globals().quality_steps);
}

bool set_quality_level(Runtime& runtime, int index) {
  if (index < 0 || index >= kQualityLevelCount) {
    report_error("render", "quality level ", index, " does not exist (0..", kQualityLevelCount - 1, "); level stays ",
                 runtime.globals().quality_level);
    return false;
  }
  if (runtime.globals().quality_level != index) {
    runtime.globals().quality_steps = 0;
  }
  runtime.globals().quality_level = index;
  return true;
}

}  // namespace tr
