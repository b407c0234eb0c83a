/*
 * Checks two questions about a change of detail: whether it alters what is drawn at all, and which
 * window pixels a sphere may cover. The functions under test are called with plain values, so the
 * tests need no scene or window. Tables of named rows drive the first two tests, and the last pins
 * down when two pixel boxes overlap.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/render/DetailSwitch.h"

namespace tr::test {
namespace {

struct Drawing {
  const char* name;
  PrimitiveMesh mesh;
  DrawDetail from;
  DrawDetail to;
  bool changes;
};

TEST(DetailSwitchTest, onlyAnotherMeshOrADropChangesWhatIsDrawn) {
  using D = DrawDetail;
  using M = PrimitiveMesh;
  const std::vector<Drawing> cases{
      {"a sphere to its coarse mesh", M::Sphere, D::Full, D::Coarse, true},
      {"a cylinder to its far mesh", M::Cylinder, D::Coarse, D::Far, true},
      {"a sphere back to full", M::Sphere, D::Far, D::Full, true},
      {"a box has one mesh at every detail", M::Box, D::Full, D::Coarse, false},
      {"a wedge likewise", M::Wedge, D::Coarse, D::Far, false},
      {"a box dropped", M::Box, D::Far, D::Hidden, true},
      {"a plane drawn again", M::Plane, D::Hidden, D::Far, true},
      {"no change", M::Sphere, D::Coarse, D::Coarse, false},
  };
  for (const Drawing& c : cases) {
    // All rows share one test, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetailSwitch::changes_drawing(c.mesh, c.from, c.to), c.changes);
  }
}

struct Boxed {
  const char* name;
  glm::vec3 center;
  float radius;
  PixelBox box;
};

TEST(DetailSwitchTest, screenBoxHoldsTheSphereInWindowPixelsFromTheTop) {
  // 20 × 20 world units across a 100 × 100 window: a unit is 5 pixels, +y up.
  const glm::mat4 view_proj = glm::ortho(-10.0F, 10.0F, -10.0F, 10.0F, -100.0F, 100.0F);
  // Radii of 1.1 put the edges mid-pixel: a pixel the sphere's box touches is in it.
  const std::vector<Boxed> cases{
      {"in the middle", {0.0F, 0.0F, 0.0F}, 1.1F, {44, 44, 56, 56}},
      {"up and right is near the top row", {5.0F, 5.0F, 0.0F}, 1.1F, {69, 19, 81, 31}},
      {"clipped at the right edge", {10.0F, 0.0F, 0.0F}, 1.1F, {94, 44, 100, 56}},
      {"clipped at the bottom edge", {0.0F, -10.0F, 0.0F}, 1.1F, {44, 94, 56, 100}},
      {"off the window is empty", {50.0F, 0.0F, 0.0F}, 1.1F, {}},
  };
  for (const Boxed& c : cases) {
    SCOPED_TRACE(c.name);
    // For the row up and right, the centre lands on x = 75, y = 25 and the radius is 5.5 pixels.
    // That spans 69.5 to 80.5 across, widened to 69 and 81. A sphere off the window must give a
    // box equal to the default one, not one with crossed edges.
    EXPECT_EQ(DetailSwitch::screen_box(c.center, c.radius, view_proj, 100, 100), c.box);
  }
}

TEST(DetailSwitchTest, aSphereReachingBehindTheEyeMayCoverTheWholeWindow) {
  const glm::mat4 view_proj = glm::perspective(glm::radians(60.0F), 16.0F / 9.0F, 0.1F, 100.0F) *
                              glm::lookAt(glm::vec3(0.0F), glm::vec3(0.0F, 0.0F, -1.0F), glm::vec3(0.0F, 1.0F, 0.0F));
  // The sphere reaches 1 unit behind the eye, where dividing by w gives no usable position, so the
  // whole window is the answer that cannot miss a pixel.
  EXPECT_EQ(DetailSwitch::screen_box({0.0F, 0.0F, -1.0F}, 2.0F, view_proj, 160, 90), (PixelBox{0, 0, 160, 90}));
  // Ahead and small: a few pixels round the middle.
  const PixelBox ahead = DetailSwitch::screen_box({0.0F, 0.0F, -50.0F}, 0.5F, view_proj, 160, 90);
  EXPECT_FALSE(ahead.empty());
  EXPECT_LE(ahead.x0, 80);
  EXPECT_GE(ahead.x1, 80);
  // At 50 units one unit is about 1.6 pixels, so the sphere is under 2 pixels wide.
  EXPECT_LT(ahead.area(), 16);
}

TEST(DetailSwitchTest, boxesOverlapOnlyWhereTheyShareAPixel) {
  const PixelBox a{0, 0, 10, 10};
  // The far edges are exclusive, so the two boxes share just pixel (9, 9).
  EXPECT_TRUE(a.overlaps({9, 9, 12, 12}));
  EXPECT_FALSE(a.overlaps({10, 0, 12, 10}));  // edge to edge
  EXPECT_FALSE(a.overlaps({}));
  EXPECT_EQ(PixelBox{}.area(), 0);
}

}  // namespace
}  // namespace tr::test
