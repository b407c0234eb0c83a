#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/TextureProjector.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

constexpr Vec2 kScreen{1280, 720};

void expect_near(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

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

struct CameraTest : ::testing::Test, TestRuntime {
  Camera& camera_at(const Pose& pose) {
    SceneObject& object = runtime.active_scene()->create_object(pose.name);
    object.set_position(pose.position);
    object.set_euler_angles(pose.euler);
    return object.add_component<Camera>();
  }
};

TEST_F(CameraTest, screenRaysAndProjectionAgreeForEveryPose) {
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.name);
    Camera& camera = camera_at(pose);
    const SceneObject& o = camera.object();

    // Through the centre: straight along the forward axis, from the near plane.
    const Ray centre = camera.screen_to_world_ray(kScreen * 0.5F, kScreen);
    expect_near(centre.direction, o.forward(), 1e-5F);
    expect_near(centre.origin, o.position() + o.forward() * camera.near_clip, 1e-4F);

    // The screen edges sit half the field of view away, on the correct sides.
    const Ray top = camera.screen_to_world_ray({640, 720}, kScreen);
    EXPECT_NEAR(degrees_between(top.direction, o.forward()), camera.field_of_view / 2.0F, 1e-3F);
    EXPECT_GT(glm::dot(top.direction, o.up()), 0.0F);
    const Ray right = camera.screen_to_world_ray({1280, 360}, kScreen);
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
        EXPECT_NEAR(degrees_between(world - ray.origin, ray.direction), 0.0F, 0.05F);
        // The renderer's matrices put it on the same pixel.
        const glm::vec4 clip = view_projection * glm::vec4(world, 1.0F);
        const Vec2 ndc = Vec2(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1.0F) * 0.5F * kScreen.x, pixel.x, 1e-2F);
        EXPECT_NEAR((ndc.y + 1.0F) * 0.5F * kScreen.y, pixel.y, 1e-2F);
      }
    }
    // Behind the camera reads as a negative depth.
    EXPECT_LT(camera.world_to_screen(o.position() - o.forward() * 5.0F, kScreen).z, 0.0F);
  }
}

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
  middle.object().set_active(false);
  EXPECT_EQ(active_camera(runtime), &tie);
}

TEST_F(CameraTest, projectorMapsItsVolumeOntoItsTexture) {
  SceneObject& object = runtime.active_scene()->create_object("Brush");
  auto& projector = object.add_component<TextureProjector>();
  projector.orthographic_size = 2.0F;
  object.set_position({0, 5, 0});
  object.look_at({0, 0, 0});  // straight down; its up axis ends up along world ±Z

  struct Case {
    const char* name;
    Vec3 world;
    bool inside;
    Vec2 uv;
  };
  const Vec3 up = object.up();
  const Vec3 right = object.right();
  const std::array<Case, 6> cases{{
      {"straight below", {0, 0, 0}, true, {0.5F, 0.5F}},
      {"at the top edge", up * 2.0F, true, {0.5F, 1.0F}},
      {"half way right", right * 1.0F, true, {0.75F, 0.5F}},
      {"past the side", right * 2.5F, false, {}},
      {"above the projector", {0, 6, 0}, false, {}},
      {"beyond the far clip", {0, -200, 0}, false, {}},
  }};
  const glm::mat4 view_projection = projector.projection_matrix() * projector.view_matrix();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uv = projector.uv_at(c.world);
    ASSERT_EQ(uv.has_value(), c.inside);
    if (c.inside) {
      EXPECT_NEAR(uv->x, c.uv.x, 1e-4F);
      EXPECT_NEAR(uv->y, c.uv.y, 1e-4F);
      // The renderer's projector matrices give the same texture coordinate.
      const glm::vec4 clip = view_projection * glm::vec4(c.world, 1.0F);
      EXPECT_NEAR((clip.x / clip.w + 1.0F) * 0.5F, c.uv.x, 1e-4F);
      EXPECT_NEAR((clip.y / clip.w + 1.0F) * 0.5F, c.uv.y, 1e-4F);
    }
  }
  EXPECT_EQ(projector.texture(), nullptr);
  EXPECT_EQ(projector.color(), Color::white());
}

}  // namespace
}  // namespace tr::test
