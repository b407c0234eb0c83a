#include "platform/render/RenderSettings.h"

#include <algorithm>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/render/AdaptiveQuality.h"

namespace tr {

const std::array<QualityLevel, kQualityLevelCount>& quality_levels() {
  // name, resolution scale, shadows, shadow map, shadow distance, draw distance, MSAA, point lights,
  // point lights at night
  // Multisampling doubles the 3D pass's cost on a software GL for edges a pixel
  // smoother, so High goes without it and the levels above buy it (see
  // docs/architecture.md).
  static constexpr std::array<QualityLevel, kQualityLevelCount> kLevels{{
      {"Very Low", 0.5F, false, 0, 0.0F, 150.0F, 0, 0, 1},
      {"Low", 0.7F, false, 0, 0.0F, 220.0F, 0, 0, 2},
      {"Medium", 1.0F, true, 1024, 40.0F, 320.0F, 0, 2, 4},
      {"High", 1.0F, true, 2048, 70.0F, 450.0F, 0, 4, 4},
      {"Very High", 1.0F, true, 2048, 110.0F, 600.0F, 2, 4, 4},
      {"Ultra", 1.0F, true, 4096, 150.0F, 800.0F, 4, 4, 4},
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
