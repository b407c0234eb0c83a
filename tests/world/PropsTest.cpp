/*
 * Runs small scene components frame by frame and checks what they leave in transforms, emitters,
 * lights and object lifetimes. A test creates a runtime, configures the component, advances a
 * chosen number of frames and reads the result, because much of the behaviour depends on elapsed
 * frames or time. The camera rig is driven by simulated wheel and pointer input. The day and night
 * test is one long sequence in which each stage starts from the state the previous one left,
 * ending with the switch destroyed at night to show that shared render and traffic state returns
 * to day.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/AutoDestroy.h"
#include "world/Disable.h"
#include "world/ParticleDestroy.h"
#include "world/Rotate.h"
#include "world/fire_wiggle.h"
#include "world/flashScript.h"
#include "world/gui.h"
#include "world/wind_rot.h"

namespace tr::test {
namespace {

// The rig at the origin facing +Z, its camera 10 m behind it; each step() is one frame
// of one physics step with the wheel and the secondary button as given.
class RotateTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  // The camera reference is set before the first step, so the component starts with it in place
  // and the positions the tests record come after its setup.
  RotateTest() {
    rig = &object("Rig");
    cam = &rig->add_child("Camera");
    cam->set_local_position(Vec3(0.0F, 2.0F, -10.0F));
    rotate = &rig->add_component<Rotate>();
    rotate->camera = cam;
    steps(1);
  }
  // Sets all three inputs on every call, so an omitted button means released and not "as before".
  // As used below, the button's flags are held, pressed in this frame and released in this frame.
  void step(float wheel, Input::PointerButton button = {}, Vec2 pointer = Vec2(0.0F)) {
    runtime.input().set_axis("Mouse ScrollWheel", wheel);
    runtime.input().set_secondary_button(button);
    runtime.input().set_pointer_position(pointer);
    steps(1);
  }

  SceneObject* rig = nullptr;
  SceneObject* cam = nullptr;
  Rotate* rotate = nullptr;
};

// Each notch moves the camera a quarter unit and i counts the notches, so eight give 2 units. The
// four surplus notches each way must change neither: otherwise the way back would not end at the
// start, or would run on to the other side.
TEST_F(RotateTest, theWheelSlidesTheCameraAtMostEightStepsToOneSideAndBack) {
  const Vec3 start = cam->position();
  for (int k = 0; k < 12; ++k) {
    step(0.1F);
  }
  EXPECT_EQ(rotate->i, 8);
  EXPECT_NEAR(glm::distance(cam->position(), start), 8.0F / 4.0F, 1e-4F) << "eight quarter steps, no more";
  EXPECT_LT(cam->position().x, start.x) << "scrolling up slides it against the rig's right";
  for (int k = 0; k < 12; ++k) {
    step(-0.1F);
  }
  EXPECT_EQ(rotate->i, 0);
  EXPECT_NEAR(glm::distance(cam->position(), start), 0.0F, 1e-4F)
      << "back where it began; further scrolling does nothing";
}

TEST_F(RotateTest, aSecondaryDragTurnsTheRigSmoothlyAndItsPitchStaysClamped) {
  // The press fixes the point from which the drag is measured.
  step(0.0F, {true, true, false}, Vec2(100.0F, 100.0F));
  for (int k = 0; k < 10; ++k) {
    // The same pointer position is repeated for ten frames. The differences are taken from the
    // press point, so holding still must not add to them.
    step(0.0F, {true, false, false}, Vec2(150.0F, -400.0F));  // 50 px right, 500 px down
  }
  // One fifth of a degree per pixel: 50 px give 10, and -500 px give -100.
  EXPECT_FLOAT_EQ(rotate->differenceX, 10.0F);
  EXPECT_FLOAT_EQ(rotate->differenceZ, -100.0F);
  step(0.0F, {false, false, true}, Vec2(150.0F, -400.0F));
  // The rig eases towards its target, so many frames without input are run to let it settle within
  // the tolerances below.
  for (int k = 0; k < 2000; ++k) {
    step(0.0F);
  }
  EXPECT_NEAR(rotate->smoothY, 10.0F, 1e-2F);
  const Vec3 euler = rig->euler_angles();
  EXPECT_NEAR(euler.y, 10.0F, 0.05F);
  EXPECT_NEAR(euler.z, 40.0F, 0.05F) << "the pitch drives the Z angle, clamped to [-10, 40]";
  // The next press commits the drag before it starts a new one.
  step(0.0F, {true, true, false}, Vec2(0.0F, 0.0F));
  EXPECT_FLOAT_EQ(rotate->yEuler, 10.0F);
  // The committed pitch is the full 100, with the drag's sign reversed; the limit of 40 applies to
  // the angle shown on the rig, not to this stored value.
  EXPECT_FLOAT_EQ(rotate->xEuler, 100.0F);
}

struct TimedCase {
  const char* name;
  float limit;    // the component's time limit (s)
  int last_kept;  // the last 1/8 s frame the object is still there
};

// Frames of 1/8 s add up exactly, so "after the limit" has no rounding to hide behind.
constexpr double kFrame = 0.125;

TR_PRINT_CASE_BY_NAME(TimedCase)

// The two components that remove their object after a time.
enum class Timer { AutoDestroy, ParticleDestroy };
// gtest finds this overload through the enum's namespace when it prints a parameter, so a failure
// names the component.
[[maybe_unused]] void PrintTo(Timer timer, std::ostream* out) {
  *out << (timer == Timer::AutoDestroy ? "AutoDestroy" : "ParticleDestroy");
}

// Each time limit is combined with each component, giving 3 x 2 = 6 cases that hold both to the
// same timing rule.
class TimedDestroyTest : public ::testing::TestWithParam<std::tuple<TimedCase, Timer>> {};

// Names a case after its time and its component: "oneSecond_ParticleDestroy".
struct TimerNamer {
  std::string operator()(const ::testing::TestParamInfo<std::tuple<TimedCase, Timer>>& info) const {
    return case_name(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Timer::AutoDestroy ? "_AutoDestroy" : "_ParticleDestroy");
  }
};

// Advances to the last frame in which the object must still exist, then one more. With a limit of
// 0 the loop does not run at all, and the very first frame removes the object.
TEST_P(TimedDestroyTest, theObjectGoesInTheFirstFrameAfterItsTime) {
  const auto& [c, timer] = GetParam();
  TestRuntime t;
  SceneObject& o = t.runtime.active_scene()->create_object("Spark");
  if (timer == Timer::AutoDestroy) {
    auto& d = o.add_component<AutoDestroy>();
    // For the half-second case the field is left alone, so that case checks the component's own
    // default. ParticleDestroy has its time set in every case.
    if (c.limit != 0.5F) {
      d.Time_To_Destroy = c.limit;
    }
  } else {
    o.add_component<ParticleDestroy>().lifeTime = c.limit;
  }
  // Tests false once the object is destroyed, whereas the plain reference o must not be used after
  // that.
  Ref<SceneObject> ref(&o);
  for (int k = 0; k < c.last_kept; ++k) {
    t.runtime.advance(kFrame);
  }
  EXPECT_TRUE(ref) << "still there after frame " << c.last_kept;
  t.runtime.advance(kFrame);
  EXPECT_FALSE(ref);
}

// Four frames make exactly 0.5 s, which is not more than the default: the fifth removes
// the object.
INSTANTIATE_TEST_SUITE_P(Limits, TimedDestroyTest,
                         ::testing::Combine(::testing::Values(TimedCase{"the default half second", 0.5F, 4},
                                                              TimedCase{"one second", 1.0F, 8},
                                                              TimedCase{"at once", 0.0F, 0}),
                                            ::testing::Values(Timer::AutoDestroy, Timer::ParticleDestroy)),
                         TimerNamer{});

// 31 running frames are enough to remove the object, so 120 paused ones would have done so too if
// they had counted. Its survival shows that the component measures scaled time.
TEST(TimedDestroyTest, aPausedGameHoldsTheClock) {
  TestRuntime t;
  SceneObject& o = t.runtime.active_scene()->create_object("Spark");
  o.add_component<AutoDestroy>();
  Ref<SceneObject> ref(&o);
  t.runtime.set_time_scale(0.0);
  t.frames(120);
  EXPECT_TRUE(ref);
  t.runtime.set_time_scale(1.0);
  t.frames(31);
  EXPECT_FALSE(ref);
}

// The hooks are called directly, with no frame before the checks, so hiding has to take effect at
// once.
TEST(SelfHidingTargetsTest, theirHooksHideTheirOwnObject) {
  TestRuntime t;
  SceneObject& flash = t.runtime.active_scene()->create_object("Flash");
  SceneObject& popup = t.runtime.active_scene()->create_object("Popup");
  auto& f = flash.add_component<flashScript>();
  auto& d = popup.add_component<Disable>();
  t.frames(1);
  f.DisableFlash();
  d.TurnOff();
  EXPECT_FALSE(flash.active_self());
  EXPECT_FALSE(popup.active_self());
}

// 200 frames add up to 10 degrees, which is 0.05 degrees a frame. Laying the vane on its side
// separates its own up axis from the world's; a turn about the world's would move the up vector
// checked at the end.
TEST(WindRotTest, turnsAFixedAngleAFrameAboutItsOwnUpAxis) {
  TestRuntime t;
  SceneObject& vane = t.runtime.active_scene()->create_object("Vane");
  vane.set_euler_angles(Vec3(0.0F, 0.0F, 90.0F));  // lying on its side: its up is world -X
  vane.add_component<wind_rot>();
  const Vec3 forward = vane.forward();
  t.frames(200);
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN;
  // the clamp prevents that.
  EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(forward, vane.forward()), -1.0F, 1.0F))), 10.0F, 1e-2F);
  EXPECT_NEAR(vane.up().x, -1.0F, 1e-4F);
}

// The emitter is configured before the first frame because the component records those values as
// its baseline when it starts.
TEST(FireWiggleTest, settlesDiesDownAndFlaresAtAboveItsOwnSettings) {
  TestRuntime t;
  SceneObject& fire = t.runtime.active_scene()->create_object("Fire");
  auto& emitter = fire.add_component<ParticleEmitter>();
  emitter.emission_rate = 100.0F;
  emitter.start_lifetime = 1.0F;
  emitter.start_speed = 2.0F;
  emitter.start_size = 0.5F;
  auto& wiggle = fire.add_component<fire_wiggle>();
  t.frames(1);
  EXPECT_FLOAT_EQ(wiggle.initial_emission_rate, 100.0F);
  EXPECT_GE(wiggle.randomizer, 0.75F);
  EXPECT_LE(wiggle.randomizer, 1.25F);
  // Starts above any expected rate so that the first sample replaces it.
  float lowest = 1e9F;
  float highest = 0.0F;
  int flares = 0;
  for (int k = 0; k < 60 * 30; ++k) {
    const float before = emitter.emission_rate;
    t.frames(1);
    lowest = std::min(lowest, emitter.emission_rate);
    highest = std::max(highest, emitter.emission_rate);
    // Counts only a jump of more than 20 within one frame, so the gradual decline and small
    // variations are not taken for flares.
    flares += emitter.emission_rate > before + 20.0F ? 1 : 0;
  }
  EXPECT_GE(flares, 3) << "it dies down and flares up again, over and over";
  EXPECT_GE(lowest, 100.0F * 0.4F);
  // The peak is 1.1 times the recorded rate of 100, while the floor above is 0.4 times it.
  EXPECT_NEAR(highest, 110.0F, 1e-3F);
}

// Follows the switch from day to night, back to day, and to night again before it is destroyed.
// Sun, sky, ambient and street lights are checked straight after Toggle(), the vehicles' head
// lights after a further frame.
TEST(DayNightToggleTest, switchesSunSkyAmbientAndStreetLightsAndLeavesTheDayBehindWithItsScene) {
  TestRuntime t;
  auto settings = std::make_shared<RenderSettings>();
  t.runtime.add_system(settings);
  t.runtime.add_system(std::make_shared<UiSystem>());
  // Recorded before the switch exists, as the reference for both returns to day.
  const Color day_ambient = settings->ambient_light;
  Scene& scene = *t.runtime.active_scene();
  SceneObject& sun_object = scene.create_object("sun");
  auto& sun = sun_object.add_component<Light>();
  sun.intensity = 1.2F;
  SceneObject& lamps = scene.create_object("StreetLights");
  auto& lamp = lamps.add_child("Lamp").add_component<Light>();
  lamp.kind = LightKind::Point;
  auto night_sky = std::make_shared<Material>("NightSky", Color{0.0F, 0.0F, 0.1F, 1.0F});
  t.runtime.assets().add(night_sky);
  SceneObject& toggle_object = scene.create_object("DayNight");
  auto& toggle = toggle_object.add_component<gui>();
  toggle.mat = night_sky.get();
  toggle.sun = &sun;
  toggle.nightLights = &lamps;
  // The player's vehicle, with its lights as the kit starts them (on), and a traffic
  // car; each with one head lamp.
  auto head_lamp = [](SceneObject& car) {
    auto& l = car.add_child("HeadLight").add_component<Light>();
    l.kind = LightKind::Point;
    return &l;
  };
  SceneObject& player_object = scene.create_object("Player");
  // Kept inactive while it is filled in, so the controller becomes active with is_player and its
  // lamp already set.
  player_object.set_active(false);
  auto& player = player_object.add_component<VehicleController>();
  player.is_player = true;
  Light* player_lamp = head_lamp(player_object);
  player.head_lights = {player_lamp};
  player_object.set_active(true);
  SceneObject& traffic_object = scene.create_object("Traffic");
  auto& traffic = traffic_object.add_component<TrafficCar>();
  traffic.autopilot = false;
  Light* traffic_lamp = head_lamp(traffic_object);
  traffic.head_lights = {traffic_lamp};
  // The first frame applies the day state, which turns off lamps that were created lit.
  t.frames(1);
  EXPECT_FALSE(lamp.enabled()) << "street lights are off by day";
  EXPECT_FALSE(player_lamp->enabled()) << "head lights are off by day";
  EXPECT_FALSE(traffic_lamp->enabled());

  toggle.Toggle();
  EXPECT_EQ(toggle.name, "NIGHT");
  EXPECT_FLOAT_EQ(sun.intensity, 0.1F);
  ASSERT_NE(settings->sky_material(), nullptr);
  // Because the sky holds a copy, the match with the night material is checked by colour and not
  // by pointer.
  EXPECT_NE(settings->sky_material(), night_sky.get()) << "the sky takes a copy";
  EXPECT_EQ(settings->sky_material()->color, night_sky->color);
  EXPECT_EQ(settings->ambient_light, toggle.nightAmbient);
  EXPECT_TRUE(lamp.enabled());
  // A traffic car that joins at night lights up as well.
  SceneObject& late_object = scene.create_object("LateTraffic");
  // Created after the switch was thrown, so it can learn of the night only from state that
  // outlasts the call, the static flag checked at the end.
  auto& late = late_object.add_component<TrafficCar>();
  late.autopilot = false;
  Light* late_lamp = head_lamp(late_object);
  late.head_lights = {late_lamp};
  t.frames(1);
  EXPECT_TRUE(player_lamp->enabled());
  EXPECT_TRUE(traffic_lamp->enabled());
  EXPECT_TRUE(late_lamp->enabled());

  toggle.Toggle();
  t.frames(1);
  EXPECT_FALSE(player_lamp->enabled());
  EXPECT_FALSE(traffic_lamp->enabled());
  EXPECT_FALSE(late_lamp->enabled());
  EXPECT_EQ(toggle.name, "DAY");
  EXPECT_FLOAT_EQ(sun.intensity, 1.2F) << "the day gets its sun back";
  EXPECT_EQ(settings->sky_material(), nullptr) << "no day material: the plain sky";
  EXPECT_EQ(settings->ambient_light, day_ambient);
  EXPECT_FALSE(lamp.enabled());

  // Destroyed while it is night, because the render settings and the static traffic flag outlive
  // the switch; it must put them back itself on the way out.
  toggle.Toggle();
  t.runtime.destroy(toggle_object);
  t.frames(1);
  EXPECT_EQ(settings->sky_material(), nullptr) << "the next scene starts by day";
  EXPECT_FALSE(TrafficCar::head_lights_on) << "the next scene's traffic drives unlit";
  EXPECT_EQ(settings->ambient_light, day_ambient);
}

}  // namespace
}  // namespace tr::test
