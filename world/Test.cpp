#include "world/Test.h"

#include "platform/core/Runtime.h"
#include "platform/render/RenderSettings.h"

namespace tr {

void Test::describe(Describe<Test>& d) {
  d.name("Test");
  d.handler("Low", &Test::Low);
  d.handler("Medium", &Test::Medium);
  d.handler("High", &Test::High);
  d.handler("Ultra", &Test::Ultra);
}

// The renderer applies a level's expensive changes (targets, shadow maps, programs) at
// its next frame.
void Test::Low() { (void)set_quality_level(Runtime::current(), 1); }
void Test::Medium() { (void)set_quality_level(Runtime::current(), 2); }
void Test::High() { (void)set_quality_level(Runtime::current(), 3); }
void Test::Ultra() { (void)set_quality_level(Runtime::current(), 5); }

}  // namespace tr
