/*
 * Checks that a camera's conversions between pixels and world points agree with each other and
 * with its view and projection matrices, then which camera counts as active, then how a texture
 * projector maps points to its texture. The fixtures build on one another: each test starts with
 * its own runtime and places objects in that runtime's active scene. The pose and point tables
 * feed the parameterised tests, which work out the same answer by separate routes and compare
 * them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/TextureProjector.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

constexpr Vec2 kScreen{1280, 720};

void expect_near(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The clamp matters because rounding can push the dot product of two unit vectors just past 1,
// where acos gives NaN. Close to 1 the result is coarse: a dot product one float step below 1
// already reads as about 0.02 degrees.
float degrees_between(const Vec3& a, const Vec3& b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0F, 1.0F)));
}

struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;
};

constexpr std::array<Pose, 4> kPoses{{
    {"at the origin", {0, 0, 0}, {0, 0, 0}},
    {"moved and turned", {5, 2, -3}, {0, 90, 0}},
    {"looking down at an angle", {0, 10, 0}, {30, 45, 0}},
    {"rolled", {1, 1, 1}, {0, 0, 30}},
}};
TR_PRINT_CASE_BY_NAME(Pose)

struct CameraTest : ::testing::Test, TestRuntime {
  // Adds a new object to the active scene on each call, so the order of calls is the scene order
  // that settles ties between cameras.
  Camera& camera_at(const Pose& pose) {
    SceneObject& object = runtime.active_scene()->create_object(pose.name);
    object.set_position(pose.position);
    object.set_euler_angles(pose.euler);
    return object.add_component<Camera>();
  }
};

// Takes WithParamInterface rather than TestWithParam because CameraTest already brings in
// ::testing::Test, and a second copy of that base would be ambiguous.
struct CameraPoseTest : CameraTest, ::testing::WithParamInterface<Pose> {};

TEST_P(CameraPoseTest, screenRaysAndProjectionAgreeForEveryPose) {
  const Pose& pose = GetParam();
  Camera& camera = camera_at(pose);
  const SceneObject& o = camera.object();

  // Through the centre: straight along the forward axis, from the near plane.
  const Ray centre = camera.screen_to_world_ray(kScreen * 0.5F, kScreen);
  expect_near(centre.direction, o.forward(), 1e-5F);
  expect_near(centre.origin, o.position() + o.forward() * camera.near_clip, 1e-4F);

  // The screen edges sit half the field of view away, on the correct sides.
  const Ray top = camera.screen_to_world_ray({640, 720}, kScreen);
  // The field of view is the vertical angle, and y = 720 is the top edge, so screen y counts
  // upwards from the bottom.
  EXPECT_NEAR(degrees_between(top.direction, o.forward()), camera.field_of_view / 2.0F, 1e-3F);
  EXPECT_GT(glm::dot(top.direction, o.up()), 0.0F);
  const Ray right = camera.screen_to_world_ray({1280, 360}, kScreen);
  // The aspect ratio scales the tangent, not the angle: tan 30° × 16/9 is about 1.026, which gives
  // roughly 45.7 degrees. The 30 is half of a 60 degree field of view, so this line has to follow
  // if the camera's default changes.
  const float half_width = glm::degrees(std::atan(std::tan(glm::radians(30.0F)) * 1280.0F / 720.0F));
  EXPECT_NEAR(degrees_between(right.direction, o.forward()), half_width, 1e-3F);
  EXPECT_GT(glm::dot(right.direction, o.right()), 0.0F);

  const glm::mat4 view_projection = camera.projection_matrix(kScreen.x / kScreen.y) * camera.view_matrix();
  for (const Vec2 pixel : {Vec2(0, 0), Vec2(1280, 720), Vec2(100, 600), Vec2(900, 40)}) {
    for (const float depth : {1.0F, 25.0F}) {
      SCOPED_TRACE("pixel " + std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + " at " +
                   std::to_string(depth));
      const Vec3 world = camera.screen_to_world_point({pixel.x, pixel.y, depth}, kScreen);
      expect_near(camera.world_to_screen(world, kScreen), {pixel.x, pixel.y, depth}, 1e-2F);
      // The ray through the pixel passes through that point.
      const Ray ray = camera.screen_to_world_ray(pixel, kScreen);
      // Both depths must lie beyond the near plane, where the ray starts, or this difference would
      // point backwards. The tolerance is wide because acos is coarse for nearly parallel vectors.
      EXPECT_NEAR(degrees_between(world - ray.origin, ray.direction), 0.0F, 0.05F);
      // The renderer's matrices put it on the same pixel.
      const glm::vec4 clip = view_projection * glm::vec4(world, 1.0F);
      const Vec2 ndc = Vec2(clip) / clip.w;
      // Turns the -1 to 1 range into pixels: x = 100 has an ndc of -0.84375, and 0.15625 × 0.5 ×
      // 1280 is 100 again.
      EXPECT_NEAR((ndc.x + 1.0F) * 0.5F * kScreen.x, pixel.x, 1e-2F);
      EXPECT_NEAR((ndc.y + 1.0F) * 0.5F * kScreen.y, pixel.y, 1e-2F);
    }
  }
  // Behind the camera reads as a negative depth.
  EXPECT_LT(camera.world_to_screen(o.position() - o.forward() * 5.0F, kScreen).z, 0.0F);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest, ::testing::ValuesIn(kPoses), CaseNamer{});

TEST_F(CameraTest, activeCameraIsTheEnabledOneWithTheHighestDepth) {
  EXPECT_EQ(active_camera(runtime), nullptr);
  Camera& low = camera_at(kPoses[0]);
  Camera& high = camera_at(kPoses[1]);
  Camera& middle = camera_at(kPoses[2]);
  Camera& tie = camera_at(kPoses[3]);
  low.depth = 0;
  high.depth = 5;
  middle.depth = 2;
  tie.depth = 2;
  EXPECT_EQ(active_camera(runtime), &high);
  high.set_enabled(false);
  EXPECT_EQ(active_camera(runtime), &middle);  // first in scene order on a tie
  // Switches off the whole object, where the step before disabled only the component; either must
  // take a camera out of the choice.
  middle.object().set_active(false);
  EXPECT_EQ(active_camera(runtime), &tie);
}

// A projector 5 m up, looking straight down with an orthographic size of 2; its up
// axis ends up along world +-Z.
struct ProjectorTest : CameraTest {
  ProjectorTest() : object(runtime.active_scene()->create_object("Brush")) {
    projector = &object.add_component<TextureProjector>();
    projector->orthographic_size = 2.0F;
    object.set_position({0, 5, 0});
    // Has to follow set_position, since the direction is taken from where the object stands; from
    // the origin there would be none.
    object.look_at({0, 0, 0});
  }
  SceneObject& object;
  TextureProjector* projector = nullptr;
};

// A point, given as `fixed` plus steps along the projector's up and right axes, and
// the texture coordinate it maps to (none: outside the projector's volume).
struct ProjectedPointCase {
  const char* name;
  Vec3 fixed;
  // Steps follow the projector's own axes, so the cases hold whichever way along Z its up axis
  // points.
  float along_up;
  float along_right;
  bool inside;
  Vec2 uv;
};
TR_PRINT_CASE_BY_NAME(ProjectedPointCase)

struct ProjectorPointTest : ProjectorTest, ::testing::WithParamInterface<ProjectedPointCase> {};

TEST_P(ProjectorPointTest, projectorMapsItsVolumeOntoItsTexture) {
  const ProjectedPointCase& c = GetParam();
  const Vec3 world = c.fixed + object.up() * c.along_up + object.right() * c.along_right;
  const glm::mat4 view_projection = projector->projection_matrix() * projector->view_matrix();
  const auto uv = projector->uv_at(world);
  // An assertion rather than an expectation, so the test ends here on a mismatch and never reads
  // an empty uv below.
  ASSERT_EQ(uv.has_value(), c.inside);
  if (c.inside) {
    EXPECT_NEAR(uv->x, c.uv.x, 1e-4F);
    EXPECT_NEAR(uv->y, c.uv.y, 1e-4F);
    // The renderer's projector matrices give the same texture coordinate.
    const glm::vec4 clip = view_projection * glm::vec4(world, 1.0F);
    EXPECT_NEAR((clip.x / clip.w + 1.0F) * 0.5F, c.uv.x, 1e-4F);
    EXPECT_NEAR((clip.y / clip.w + 1.0F) * 0.5F, c.uv.y, 1e-4F);
  }
}

// An orthographic size of 2 reaches 2 m each way from the middle, 4 m across the texture. One
// metre right is therefore 0.5 + 1/4 = 0.75, and 2 m up is exactly 1.0, which still counts as
// inside, while 2.5 m falls outside. The last two cases leave the volume along its depth: one
// point is behind the projector, the other 205 m ahead of it.
INSTANTIATE_TEST_SUITE_P(
    Points, ProjectorPointTest,
    ::testing::Values(ProjectedPointCase{"straight below", {0, 0, 0}, 0.0F, 0.0F, true, {0.5F, 0.5F}},
                      ProjectedPointCase{"at the top edge", {0, 0, 0}, 2.0F, 0.0F, true, {0.5F, 1.0F}},
                      ProjectedPointCase{"half way right", {0, 0, 0}, 0.0F, 1.0F, true, {0.75F, 0.5F}},
                      ProjectedPointCase{"past the side", {0, 0, 0}, 0.0F, 2.5F, false, {}},
                      ProjectedPointCase{"above the projector", {0, 6, 0}, 0.0F, 0.0F, false, {}},
                      ProjectedPointCase{"beyond the far clip", {0, -200, 0}, 0.0F, 0.0F, false, {}}),
    CaseNamer{});

TEST_F(ProjectorTest, aProjectorStartsWithoutATextureInPlainWhite) {
  EXPECT_EQ(projector->texture(), nullptr);
  EXPECT_EQ(projector->color(), Color::white());
}

}  // namespace
}  // namespace tr::test
