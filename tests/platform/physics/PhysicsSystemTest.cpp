/*
 * Runs small scenes through the physics system and checks what game code sees: trigger calls,
 * layer filtering, line casts, and how bodies and colliders follow their objects. The trigger
 * tests share a Room whose components write each call into one log, which is cleared, filled by a
 * single step and then compared. The other tests place objects, advance some steps, and read back
 * positions or probe the world with line casts. Some casts deliberately run without a step after a
 * change, to show that queries already see it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

using Lines = std::vector<std::string>;

// Writes "<its object>: <Phase> <other collider's object>" for every trigger call it
// gets into a shared log.
class TriggerLog final : public ComponentOf<TriggerLog> {
 public:
  static void describe(Describe<TriggerLog>& d) { d.name("TriggerLog"); }
  void on_trigger_enter(Collider& other) override { note("Enter", other); }
  void on_trigger_stay(Collider& other) override { note("Stay", other); }
  void on_trigger_exit(Collider& other) override { note("Exit", other); }
  // Uses the names of the objects that own the colliders, so a collider on a child object is
  // logged under the child's name and not its body's.
  void note(const char* phase, const Collider& other) {
    log->push_back(object().name() + ": " + phase + " " + other.object().name());
  }
  // Not owned; it must be set before the first step that can trigger, since note() writes through
  // it unchecked.
  Lines* log = nullptr;
};

// A weightless room with a 4 m trigger cube "Zone" at the origin, and bodies made on
// demand; each step returns the sorted trigger calls of that step.
struct Room : PhysicsTestRuntime {
  Room() {
    // Without gravity a body stays where a test puts it, so the contacts change only when the test
    // changes something.
    physics->world().set_gravity(Vec3(0.0F));
    SceneObject& zone = object("Zone");
    auto& box = zone.add_component<BoxCollider>();
    // Centred on the origin, so the volume reaches 2 m to each side.
    box.size = Vec3(4.0F);
    box.is_trigger = true;
    watch(zone);
  }

  // Hands out the address of this room's log, so the room must stay in place for as long as the
  // watched objects can get calls.
  void watch(SceneObject& o) { o.add_component<TriggerLog>().log = &log; }

  // A body with a half-metre cube collider, watched.
  SceneObject& probe(const std::string& name, const Vec3& at, bool kinematic = false) {
    SceneObject& o = object(name, at);
    // The body is dynamic unless asked otherwise; with no gravity it still does not drift.
    o.add_component<RigidBody>().set_kinematic(kinematic);
    o.add_component<BoxCollider>();
    watch(o);
    return o;
  }

  Lines step() {
    // Drops the lines of earlier steps, so the result holds one step's calls only.
    log.clear();
    steps(1);
    Lines out = log;
    // The order in which calls are delivered is not under test. Sorting makes the comparison
    // independent of it, so expected lists must be written in sorted order.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The name must exist in the active scene, as the result is dereferenced. Inactive objects have
  // to be found as well: one case switches Probe back on through this lookup.
  SceneObject& named(const std::string& name) {
    SceneObject* o = runtime.active_scene()->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }

  Lines log;
};

const Vec3 kInside(0.0F);
// Well past the zone's face at x = 2, so the colliders do not touch.
const Vec3 kOutside(10.0F, 0.0F, 0.0F);

// A change to make and the sorted calls that the step right after it must deliver.
struct TriggerStep {
  std::function<void(Room&)> before;
  Lines expected;
};

struct TriggerCase {
  const char* name;
  std::function<void(Room&)> setup;
  // The steps of a case run in one room, each starting from the state the previous one left.
  std::vector<TriggerStep> steps;
};

void nothing(Room& /*room*/) {}

std::function<void(Room&)> place(const std::string& name, Vec3 at) {
  // Captures by value, because the returned function runs long after the arguments are gone.
  return [=](Room& r) { r.named(name).set_position(at); };
}

std::vector<TriggerCase> trigger_cases() {
  // One contact gives two calls, one on each object, and so two lines in each list.
  const Lines enter{"Probe: Enter Zone", "Zone: Enter Probe"};
  const Lines stay{"Probe: Stay Zone", "Zone: Stay Probe"};
  const Lines exit{"Probe: Exit Zone", "Zone: Exit Probe"};
  return {
      {"enter on the first step inside, stay after, exit on the first step outside",
       [](Room& r) { r.probe("Probe", kOutside); },
       {{nothing, {}},
        {place("Probe", kInside), enter},
        {nothing, stay},
        {nothing, stay},
        {place("Probe", kOutside), exit},
        {nothing, {}}}},
      {"a body that starts inside enters on the first step",
       [](Room& r) { r.probe("Probe", kInside); },
       {{nothing, enter}, {nothing, stay}}},
      {"stay comes once per step for each collider inside",
       [](Room& r) {
         SceneObject& body = r.probe("Probe", kOutside);
         SceneObject& part = body.add_child("Part");
         // Part has no body of its own and belongs to Probe's. At 1.2 m from the centre it lies
         // within the zone's 2 m, so both colliders are inside and each makes its own pair with
         // Zone: two pairs, four lines.
         part.set_local_position(Vec3(0.0F, 0.0F, 1.2F));
         part.add_component<BoxCollider>();
         r.watch(part);
       },
       {{place("Probe", kInside), {"Part: Enter Zone", "Probe: Enter Zone", "Zone: Enter Part", "Zone: Enter Probe"}},
        {nothing, {"Part: Stay Zone", "Probe: Stay Zone", "Zone: Stay Part", "Zone: Stay Probe"}}}},
      {"deactivating the body ends its contact without an exit; activating it enters again",
       [](Room& r) { r.probe("Probe", kInside); },
       {{nothing, enter},
        {[](Room& r) { r.named("Probe").set_active(false); }, {}},
        {nothing, {}},
        {[](Room& r) { r.named("Probe").set_active(true); }, enter},
        {nothing, stay}}},
      {"disabling the trigger collider ends the contact; enabling it enters again",
       [](Room& r) { r.probe("Probe", kInside); },
       {{nothing, enter},
        {[](Room& r) { r.named("Zone").get_component<BoxCollider>()->set_enabled(false); }, {}},
        {[](Room& r) { r.named("Zone").get_component<BoxCollider>()->set_enabled(true); }, enter}}},
      {"a destroyed body (gone at the end of its frame) leaves without an exit",
       [](Room& r) { r.probe("Probe", kInside); },
       {{nothing, enter}, {[](Room& r) { r.runtime.destroy(r.named("Probe")); }, stay}, {nothing, {}}}},
      {"a kinematic body moved by the game enters, stays and exits",
       [](Room& r) { r.probe("Probe", kOutside, true); },
       {{place("Probe", Vec3(1.5F, 0.0F, 0.0F)), enter},
        {place("Probe", Vec3(-1.5F, 0.0F, 0.0F)), stay},
        {place("Probe", Vec3(-10.0F, 0.0F, 0.0F)), exit}}},
      {"a static trigger volume follows its object when the game moves it",
       [](Room& r) { r.probe("Probe", kOutside); },
       {{nothing, {}}, {place("Zone", kOutside), enter}, {place("Zone", kInside), exit}}},
      {"static geometry inside the volume never triggers",
       [](Room& r) {
         // A collider without a RigidBody is static. The wall is watched too, so a call on either
         // side would show up.
         SceneObject& wall = r.object("Wall", kInside);
         wall.add_component<BoxCollider>();
         r.watch(wall);
       },
       {{nothing, {}}, {nothing, {}}}},
      {"a trigger on a moving body reports the bodies it passes over",
       [](Room& r) {
         // Carrier at z = 30 and Probe at z = 20 are both far from the zone, which therefore adds
         // no lines of its own.
         SceneObject& carrier = r.object("Carrier", Vec3(0.0F, 0.0F, 30.0F));
         carrier.add_component<RigidBody>().set_kinematic(true);
         // The trigger sits on a child while the body is on the parent, so the calls must go to
         // Sensor and name Sensor, not Carrier.
         auto& sensor = carrier.add_child("Sensor").add_component<BoxCollider>();
         sensor.is_trigger = true;
         r.watch(sensor.object());
         r.probe("Probe", Vec3(0.0F, 0.0F, 20.0F));
       },
       {{nothing, {}}, {place("Carrier", Vec3(0.0F, 0.0F, 20.0F)), {"Probe: Enter Sensor", "Sensor: Enter Probe"}}}},
  };
}

TR_PRINT_CASE_BY_NAME(TriggerCase)

class PhysicsSystemTriggerRulesTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(PhysicsSystemTriggerRulesTest, deliverEnterStayAndExitToBothObjects) {
  const TriggerCase& c = GetParam();
  // A fresh room for each case, so no contact carries over from another.
  Room room;
  c.setup(room);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // The change comes before the physics step, so its effect is expected in that same step.
    c.steps[i].before(room);
    EXPECT_EQ(room.step(), c.steps[i].expected);
  }
}

INSTANTIATE_TEST_SUITE_P(ContactRules, PhysicsSystemTriggerRulesTest, ::testing::ValuesIn(trigger_cases()),
                         test::CaseNamer());

// A trigger handler that switches its own volume off: the events of the same step
// that involve it are not delivered any more.
class SwitchOff final : public ComponentOf<SwitchOff> {
 public:
  static void describe(Describe<SwitchOff>& d) { d.name("SwitchOff"); }
  void on_trigger_enter(Collider& /*other*/) override {
    ++calls;
    // Takes the collider out in the middle of delivery, while other events of the step may still
    // be waiting.
    object().get_component<BoxCollider>()->set_enabled(false);
  }
  int calls = 0;
};

TEST(PhysicsSystemTriggersTest, eventsOfAColliderThatLeftDuringDeliveryAreDropped) {
  Room room;
  SwitchOff& off = room.named("Zone").add_component<SwitchOff>();
  SceneObject& body = room.probe("Probe", kInside);
  // Gives the body a second collider at the same place, so the first step has two Enter events for
  // Zone. The first one disables the volume and the second must be dropped, which leaves the count
  // at 1.
  body.add_child("Part").add_component<BoxCollider>();
  room.step();
  EXPECT_EQ(off.calls, 1);
}

struct LayerCase {
  const char* name;
  bool ignore;
  bool change_scene;
  // Whether the body is expected to drop past the floor instead of resting on it.
  bool falls_through;
};

constexpr LayerCase kLayerCases[] = {
    {"layers collide by default", false, false, false},
    {"ignored layers pass through", true, false, true},
    {"the setting outlives a scene change", true, true, true},
};

TR_PRINT_CASE_BY_NAME(LayerCase)

class PhysicsSystemLayersTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(PhysicsSystemLayersTest, ignoredLayersPassThroughEachOtherAcrossSceneChanges) {
  const LayerCase& c = GetParam();
  PhysicsTestRuntime rt;
  // Both scenes are built alike. The floor is 1 m thick and centred at y = -0.5, so its top is at
  // 0, and the ball of radius 0.5 starts above it at y = 1.
  auto build = [](SceneBuild& b) {
    SceneObject& floor = b.scene().create_object("Floor");
    floor.set_layer(13);
    floor.set_position(Vec3(0.0F, -0.5F, 0.0F));
    floor.add_component<BoxCollider>().size = Vec3(20.0F, 1.0F, 20.0F);
    SceneObject& body = b.scene().create_object("Body");
    body.set_layer(8);
    body.set_position(Vec3(0.0F, 1.0F, 0.0F));
    body.add_component<RigidBody>();
    body.add_component<SphereCollider>();
  };
  rt.runtime.register_scene("Street", SceneRecipe{{}, build});
  rt.runtime.register_scene("Other", SceneRecipe{{}, build});
  if (c.ignore) {
    // Set before any scene is loaded, so the setting has to hold for bodies created later.
    rt.physics->ignore_layer_collision(8, 13);
  }
  ASSERT_TRUE(rt.runtime.load_scene_now("Street"));
  if (c.change_scene) {
    // Replaces the first scene, so the layers are then tested on newly built bodies.
    ASSERT_TRUE(rt.runtime.load_scene_now("Other"));
  }
  EXPECT_EQ(rt.physics->layers_collide(8, 13), !c.ignore);
  rt.steps(100);
  const float y = rt.runtime.active_scene()->find("Body")->position().y;
  if (c.falls_through) {
    EXPECT_LT(y, -5.0F);
  } else {
    // Resting on the floor's top at 0, the ball's centre is one radius up, at 0.5.
    EXPECT_NEAR(y, 0.5F, 0.05F);
  }
}

INSTANTIATE_TEST_SUITE_P(Layers, PhysicsSystemLayersTest, ::testing::ValuesIn(kLayerCases), test::CaseNamer());

// Along +Z from the origin: a trigger fog at 2 m, a near wall on layer 9 at 5 m, a
// kinematic car at 7 m and a far wall at 10 m.
struct LineCastRoom : PhysicsTestRuntime {
  LineCastRoom() {
    SceneObject& near_wall = object("NearWall", Vec3(0.0F, 0.0F, 5.0F));
    near_wall.set_layer(9);
    near_wall.add_component<BoxCollider>();
    object("FarWall", Vec3(0.0F, 0.0F, 10.0F)).add_component<BoxCollider>();
    // Its near face is at 1.5 m, ahead of everything else on the line, so a cast that counted
    // triggers would stop here.
    auto& fog = object("Fog", Vec3(0.0F, 0.0F, 2.0F)).add_component<BoxCollider>();
    fog.is_trigger = true;
    SceneObject& car = object("Car", Vec3(0.0F, 0.0F, 7.0F));
    car_body = &car.add_component<RigidBody>();
    car_body->set_kinematic(true);
    car.add_component<SphereCollider>();
  }
  RigidBody* car_body = nullptr;
};

// A line cast's layer mask and whether it ignores the car's body, and what it hits.
struct LineCastCase {
  const char* name;
  std::uint32_t mask;
  bool ignore_car;
  const char* hit;  // object name, or null for no hit
  // Measured to the surface the line meets: the near wall is centred at 5 m with a half size of
  // 0.5, which gives 4.5.
  float distance;
};
TR_PRINT_CASE_BY_NAME(LineCastCase)

class PhysicsSystemQueriesTest : public ::testing::TestWithParam<LineCastCase> {};

TEST_P(PhysicsSystemQueriesTest, lineCastFindsTheNearestSolidColliderOnTheMask) {
  const LineCastCase& c = GetParam();
  LineCastRoom rt;
  // Starts at the origin and runs 50 m, past the far wall, so only the mask and the ignored body
  // decide what is hit.
  const RaycastHit hit =
      rt.physics->line_cast(Vec3(0.0F), Vec3(0.0F, 0.0F, 50.0F), c.mask, c.ignore_car ? rt.car_body : nullptr);
  if (c.hit == nullptr) {
    EXPECT_FALSE(hit.hit);
    return;
  }
  // The checks below read the collider, so a miss has to end the test here.
  ASSERT_TRUE(hit.hit);
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.collider->object().name(), c.hit);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3F);
  EXPECT_NEAR(hit.point.z, c.distance, 1e-3F);
  // The walls have no body, so only the car may report one. Building a std::string makes this a
  // comparison of text and not of pointers.
  EXPECT_EQ(hit.rigidbody(), c.hit == std::string("Car") ? rt.car_body : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Casts, PhysicsSystemQueriesTest,
    ::testing::Values(LineCastCase{"the nearest solid collider; triggers are not hit", kAllLayers, false, "NearWall",
                                   4.5F},
                      LineCastCase{"layers outside the mask are not hit", ~layer_bit(9), false, "Car", 6.5F},
                      LineCastCase{"an ignored body is not hit", ~layer_bit(9), true, "FarWall", 9.5F},
                      LineCastCase{"nothing on the mask", layer_bit(20), false, nullptr, 0.0F}),
    test::CaseNamer());

TEST(PhysicsSystemBodiesTest, dynamicBodiesWriteTheirPoseAndTeleportWithTheirObject) {
  PhysicsTestRuntime rt;
  rt.ground();
  SceneObject& crate = rt.object("Crate", Vec3(0.0F, 3.0F, 0.0F));
  auto& body = crate.add_component<RigidBody>();
  body.mass = 50.0F;
  crate.add_component<BoxCollider>();
  rt.steps(100);
  EXPECT_NEAR(crate.position().y, 0.5F, 0.05F) << "fell and came to rest on the ground";

  crate.set_position(Vec3(20.0F, 5.0F, 0.0F));
  // A single step is enough to carry the new position to the body, and too short for it to fall
  // half a metre from y = 5.
  rt.steps(1);
  EXPECT_NEAR(crate.position().x, 20.0F, 1e-3F) << "moving the object teleports the body";
  EXPECT_GT(crate.position().y, 4.5F);

  body.teleport(Vec3(-20.0F, 0.5F, 0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  // No step runs after the teleport. The line stops at y = 0.8, above the ground, so only the
  // crate, whose top is at 1.0, can be hit.
  EXPECT_TRUE(rt.physics->line_cast(Vec3(-20.0F, 3.0F, 0.0F), Vec3(-20.0F, 0.8F, 0.0F)).hit)
      << "a teleported body is there at once";
}

TEST(PhysicsSystemBodiesTest, kinematicFreezesTheBodyAndReleasingDropsIt) {
  PhysicsTestRuntime rt;
  rt.ground();
  SceneObject& truck = rt.object("Truck", Vec3(0.0F, 10.0F, 0.0F));
  auto& body = truck.add_component<RigidBody>();
  body.mass = 8000.0F;
  truck.add_component<BoxCollider>().size = Vec3(2.0F, 2.0F, 6.0F);
  rt.steps(20);
  const float falling_at = truck.position().y;
  // Makes sure the truck really was falling, or the freeze below would prove nothing.
  ASSERT_LT(falling_at, 9.5F);

  body.set_kinematic(true);
  // Becoming kinematic clears the speed gained in the fall at once, without a step.
  EXPECT_EQ(body.velocity(), Vec3(0.0F));
  rt.steps(50);
  EXPECT_FLOAT_EQ(truck.position().y, falling_at) << "frozen where it was";
  body.set_velocity(Vec3(0.0F, 0.0F, 30.0F));
  rt.steps(5);
  EXPECT_EQ(body.velocity(), Vec3(0.0F)) << "a frozen body takes no velocity";

  truck.set_position(Vec3(5.0F, 4.0F, 0.0F));
  rt.steps(1);
  // The truck is 2 m high and now centred at y = 4, so the downward line meets its top at 5 before
  // ending at the centre.
  EXPECT_TRUE(rt.physics->line_cast(Vec3(5.0F, 8.0F, 0.0F), Vec3(5.0F, 4.0F, 0.0F)).hit)
      << "a kinematic body follows its object";

  body.set_kinematic(false);
  rt.steps(100);
  // Half of the 2 m height above the ground. The x checked next shows that it fell from where the
  // object was moved to, not from where it was frozen.
  EXPECT_NEAR(truck.position().y, 1.0F, 0.05F) << "released, it falls to the ground";
  EXPECT_NEAR(truck.position().x, 5.0F, 0.05F);
}

TEST(PhysicsSystemBodiesTest, collidersOnChildObjectsMakeOneBodyAndFollowTheirObjects) {
  PhysicsTestRuntime rt;
  rt.physics->world().set_gravity(Vec3(0.0F));
  SceneObject& truck = rt.object("Truck");
  // The truck itself has no collider, so whatever the casts below hit belongs to the arm.
  truck.add_component<RigidBody>().set_kinematic(true);
  SceneObject& arm = truck.add_child("Arm");
  arm.set_local_position(Vec3(0.0F, 0.0F, 3.0F));
  auto& arm_box = arm.add_component<BoxCollider>();
  rt.steps(1);
  EXPECT_EQ(arm_box.attached_rigidbody(), truck.get_component<RigidBody>());
  EXPECT_TRUE(rt.physics->line_cast(Vec3(0.0F, 3.0F, 3.0F), Vec3(0.0F, -3.0F, 3.0F)).hit);

  // Only the child moves and the body stays put, so the step has to update the collider's place
  // within the body.
  arm.set_local_position(Vec3(0.0F, 0.0F, -3.0F));
  rt.steps(1);
  // The old place must be empty too; otherwise a stale copy of the collider could remain there
  // unnoticed.
  EXPECT_FALSE(rt.physics->line_cast(Vec3(0.0F, 3.0F, 3.0F), Vec3(0.0F, -3.0F, 3.0F)).hit);
  EXPECT_TRUE(rt.physics->line_cast(Vec3(0.0F, 3.0F, -3.0F), Vec3(0.0F, -3.0F, -3.0F)).hit)
      << "the arm's collider moved with the arm";
}

// A collider added to an object scaled twice over, and the height of its top then.
struct ScaledShapeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*add)(SceneObject&);
  float top;  // expected height of the shape's top over the object
};
TR_PRINT_CASE_BY_NAME(ScaledShapeCase)

class PhysicsSystemScaledShapesTest : public ::testing::TestWithParam<ScaledShapeCase> {};

TEST_P(PhysicsSystemScaledShapesTest, objectScaleSizesEveryShape) {
  const ScaledShapeCase& c = GetParam();
  PhysicsTestRuntime rt;
  SceneObject& o = rt.object(c.name);
  // Scaled before the shape is added. A box whose top is 0.5 over its centre should then reach
  // 1.0.
  o.set_local_scale(Vec3(2.0F));
  c.add(o);
  // No step runs between adding the shape and casting, so the query itself has to take the new
  // collider into account.
  const RaycastHit hit = rt.physics->line_cast(Vec3(0.0F, 10.0F, 0.0F), Vec3(0.0F, -10.0F, 0.0F));
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.point.y, c.top, 0.05F);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsSystemScaledShapesTest,
    ::testing::Values(ScaledShapeCase{"box", [](SceneObject& o) { o.add_component<BoxCollider>(); }, 1.0F},
                      ScaledShapeCase{"sphere", [](SceneObject& o) { o.add_component<SphereCollider>(); }, 1.0F},
                      ScaledShapeCase{"capsule", [](SceneObject& o) { o.add_component<CapsuleCollider>(); }, 2.0F},
                      ScaledShapeCase{"cylinder", [](SceneObject& o) { o.add_component<CylinderCollider>(); }, 1.0F},
                      ScaledShapeCase{
                          "mesh from a primitive box",
                          [](SceneObject& o) { o.add_component<MeshCollider>().primitive = PrimitiveMesh::Box; }, 1.0F},
                      ScaledShapeCase{"mesh from vertices",
                                      [](SceneObject& o) {
                                        auto& m = o.add_component<MeshCollider>();
                                        // A flat triangle at y = 0.5 that surrounds the vertical
                                        // axis, so the line down through the origin meets it.
                                        // Doubled by the scale, it lies at 1.0.
                                        m.vertices = {{-1.0F, 0.5F, -1.0F}, {1.0F, 0.5F, -1.0F}, {0.0F, 0.5F, 1.0F}};
                                        m.indices = {0, 1, 2};
                                      },
                                      1.0F}),
    test::CaseNamer());

TEST(PhysicsSystemShapesTest, badShapesAreLoggedAndLeftOut) {
  PhysicsTestRuntime rt;
  // The log is shared by the whole process, so lines left by earlier tests could otherwise satisfy
  // the checks below.
  Log::global().clear_history();
  auto& flat = rt.object("Flat").add_component<BoxCollider>();
  flat.size = Vec3(1.0F, 0.0F, 1.0F);
  auto& mesh = rt.object("Torn", Vec3(10.0F, 0.0F, 0.0F)).add_component<MeshCollider>();
  mesh.vertices = {{0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}};
  // Only vertices 0 to 2 exist, so index 7 makes the mesh unusable.
  mesh.indices = {0, 1, 7};
  rt.steps(2);
  // A refused shape stays out of the world while its component lives on, and the step completes
  // normally.
  EXPECT_FALSE(flat.registered());
  EXPECT_FALSE(mesh.registered());
  EXPECT_TRUE(Log::global().contains("Flat"));
  EXPECT_TRUE(Log::global().contains("triangle mesh index 7"));
}

}  // namespace
}  // namespace tr::test
