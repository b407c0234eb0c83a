/*
 * Runs the side missions' start zones, checkpoint gates and crate arena in a small physics world
 * built in code, and checks how they drive the HUD, the gameplay handler and the arrow. The
 * fixture builds those shared objects, and each test adds its own missions and zones. Vehicles are
 * teleported, and the physics step that follows delivers the entering or leaving of a trigger, so
 * every move must be followed by a step before anything is checked. The components find each other
 * through static instances, which the fixture clears at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/CheckpointTrigger.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "missions/MissionStartTrigger.h"
#include "platform/ui/Text.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/ArrowScript.h"

namespace tr::test {
namespace {

// A street along +Z: the player's truck and a traffic car parked at its south end, the
// HUD's offer panels and checkpoint counter, the gameplay handler, the mission arrow,
// and start zones and missions added by each test.
class SideMissionTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  SideMissionTest() {
    ground(600.0F, 600.0F);
    SceneObject& hud_object = object("HUD");
    // The HUD component is made apart from its object and attached only once its panels and texts
    // are set, so it never runs with empty references.
    auto h = std::make_shared<GameplayUIManager>();
    // Panels begin hidden, so a test that finds one active knows that a component has shown it.
    auto panel = [&](const char* name) {
      SceneObject& o = hud_object.add_child(name);
      o.set_active(false);
      return &o;
    };
    h->MissionStartPanel = panel("MissionStartPanel");
    h->DestructionMissionStartPanel = panel("DestructionMissionStartPanel");
    h->CheckPointsCounter = panel("CheckPointsCounter");
    h->missionCompletePanel = panel("MissionCompletePanel");
    // Unlike the panels this one starts active, so that completing a mission can be seen to hide
    // it.
    h->DrivingControls = &hud_object.add_child("DrivingControls");
    h->CurrentCheckPoint = &hud_object.add_child("Current").add_component<Text>();
    h->TotalCheckPoints = &hud_object.add_child("Total").add_component<Text>();
    hud = h.get();
    hud_object.attach(h);
    handler = &object("Gameplay").add_component<GameplayHandler>();
    SceneObject& arrow_object = object("Arrow", Vec3(0.0F, 6.0F, 0.0F));
    arrow = &arrow_object.add_component<ArrowScript>();
    truck = &vehicle("Truck", "Player", kParked);
    traffic = &vehicle("Car", "Traffic", kParked + Vec3(8.0F, 0.0F, 0.0F));
    // The handler is told which vehicle is the player's before the first steps run.
    handler->playerCar = truck;
    // Lets the new components start. By the end of these steps the arrow has registered with the
    // handler and hidden itself.
    steps(2);
  }
  // The statics outlive the fixture, so without this the next test would start with pointers to
  // components of a world that is gone.
  ~SideMissionTest() override {
    GameplayUIManager::instance = nullptr;
    GameplayHandler::instance = nullptr;
    ArrowScript::instance = nullptr;
    CheckPointMissionScript::instance = nullptr;
    DestructionStartTrigger::instance = nullptr;
    DestructionMissionScript::instance = nullptr;
  }

  // Well south of everything the tests build: the zones stand at z = 0 and the first gate at z =
  // 40, so a parked vehicle touches no trigger.
  static constexpr Vec3 kParked{0.0F, 0.6F, -200.0F};

  // Truck and traffic car get the same mass and box. Only the tag sets them apart for the
  // triggers, besides name and place.
  SceneObject& vehicle(const std::string& name, const std::string& tag, const Vec3& at) {
    SceneObject& v = object(name, at);
    v.set_tag(tag);
    v.add_component<RigidBody>().mass = 5000.0F;
    v.add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 8.0F);
    return v;
  }
  // A trigger 10 m wide, 6 m high and 4 m deep. The centre is raised by 3 m so that the box stands
  // on the object's origin and reaches from 0 to 6 m above it.
  static BoxCollider& volume(SceneObject& o) {
    auto& box = o.add_component<BoxCollider>();
    box.is_trigger = true;
    box.center = Vec3(0.0F, 3.0F, 0.0F);
    box.size = Vec3(10.0F, 6.0F, 4.0F);
    return box;
  }
  // A mission of `count` gates 40 m apart up the street, inactive until started.
  CheckPointMissionScript& mission(int count, float x = 0.0F) {
    SceneObject& m = object("Mission" + std::to_string(missions++));
    // Switched off before the script is added, so the mission starts when a test activates the
    // object and not while its gates are still being built.
    m.set_active(false);
    auto& script = m.add_component<CheckPointMissionScript>();
    for (int k = 0; k < count; ++k) {
      SceneObject& gate = m.add_child("Checkpoint" + std::to_string(k));
      // Gates 0, 1 and 2 stand at z = 40, 80 and 120. With a different x two missions can stand
      // side by side without sharing a gate's place.
      gate.set_position(Vec3(x, 0.0F, 40.0F * static_cast<float>(k + 1)));
      // All gates start hidden; showing the right one is the script's work.
      gate.set_active(false);
      volume(gate);
      gate.add_component<CheckpointTrigger>();
      script.Checkpoints.emplace_back(&gate);
    }
    return script;
  }
  // Builds a trigger zone of the given component type and returns the component, so that the test
  // can give it its mission number.
  template <class Zone>
  Zone& start_zone(const Vec3& at) {
    SceneObject& z = object("Zone", at);
    volume(z);
    return z.add_component<Zone>();
  }
  // Sets a vehicle down at a place and lets one step deliver what that changes.
  void drive(SceneObject& v, const Vec3& to) {
    RigidBody* body = v.get_component<RigidBody>();
    // The place is given at ground level and the body's centre goes 0.6 m above it. The identity
    // rotation and the zero velocity below keep a vehicle from carrying a turn or a speed over
    // from its last move.
    body->teleport(to + Vec3(0.0F, 0.6F, 0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
    body->set_velocity(Vec3(0.0F));
    steps(1);
  }
  // Takes off the 0.6 m that drive() adds again, so the vehicle ends exactly at kParked.
  void park(SceneObject& v) { drive(v, kParked - Vec3(0.0F, 0.6F, 0.0F)); }
  // One full pass takes two steps: one inside the gate and one back at the parking place. Leaving
  // each time means that the next call is a fresh entry.
  void reach(SceneObject& v, const CheckPointMissionScript& m, std::size_t k) {
    drive(v, m.Checkpoints[k]->position());
    park(v);
  }
  // One flag per gate in mission order, so {false, true, false} means that only the second gate is
  // up.
  [[nodiscard]] static std::vector<bool> shown(const CheckPointMissionScript& m) {
    std::vector<bool> out;
    for (const auto& zone : m.Checkpoints) {
      out.push_back(zone->active_self());
    }
    return out;
  }
  [[nodiscard]] std::pair<std::string, std::string> counter() const {
    return {hud->CurrentCheckPoint->text, hud->TotalCheckPoints->text};
  }

  GameplayUIManager* hud = nullptr;
  GameplayHandler* handler = nullptr;
  ArrowScript* arrow = nullptr;
  SceneObject* truck = nullptr;
  SceneObject* traffic = nullptr;
  int missions = 0;
};

TEST_F(SideMissionTest, theArrowRegistersHidesAndTurnsOnlyTowardsATarget) {
  EXPECT_EQ(ArrowScript::instance.get(), arrow);
  EXPECT_EQ(handler->Arrow.get(), &arrow->object());
  EXPECT_FALSE(arrow->object().active_self());
  // The arrow hid itself at the start, so it is switched on before its turning is tested.
  arrow->object().set_active(true);
  const Quat before = arrow->object().rotation();
  steps(3);
  EXPECT_EQ(arrow->object().rotation(), before);  // no target: kept
  // Placed at the arrow's own height, so the direction to it is exactly +X and the arrow should
  // turn without tilting.
  SceneObject& east = object("East", Vec3(50.0F, 6.0F, 0.0F));
  arrow->target = &east;
  steps(1);
  EXPECT_NEAR(glm::distance(arrow->object().forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.0F, 1e-4F);
  EXPECT_NEAR(arrow->object().up().y, 1.0F, 1e-4F);
}

TEST_F(SideMissionTest, aOneCheckpointMissionCompletesAtOnceWithoutTouchingTheCounter) {
  CheckPointMissionScript& m = mission(1);
  // Marker texts that no counter update would write, so any write to the counter is noticed.
  hud->CurrentCheckPoint->text = "untouched";
  hud->TotalCheckPoints->text = "untouched";
  // The counter and the arrow are switched on by hand, since hiding them could not be seen if they
  // were hidden already.
  hud->CheckPointsCounter->set_active(true);
  handler->Arrow->set_active(true);
  // Activating the object is what starts the mission: it becomes the current instance, shows its
  // first gate and aims the arrow at it.
  m.object().set_active(true);
  EXPECT_EQ(CheckPointMissionScript::instance.get(), &m);
  EXPECT_EQ(shown(m), std::vector<bool>{true});
  EXPECT_EQ(arrow->target.get(), m.Checkpoints[0].get());

  reach(*truck, m, 0);
  EXPECT_EQ(m.currentCheckpoint, 1);
  EXPECT_EQ(handler->CollectedCheckpoints, 1);
  EXPECT_EQ(shown(m), std::vector<bool>{false});
  EXPECT_FALSE(handler->Arrow->active_self());
  EXPECT_FALSE(hud->CheckPointsCounter->active_self());
  EXPECT_FALSE(hud->DrivingControls->active_self());
  EXPECT_EQ(counter(), std::make_pair(std::string("untouched"), std::string("untouched")));
  // The handler's completion pays one second after the enter (a step ago).
  steps(48);
  // 49 steps have passed since the gate was entered: one in park() and these 48. Two more steps
  // take it to 51, so the check brackets the one-second delay from both sides.
  EXPECT_EQ(store.get_int("TotalCash"), 0);
  steps(2);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
  EXPECT_TRUE(hud->missionCompletePanel->active_self());
}

TEST_F(SideMissionTest, threeCheckpointsAreShownOneAtATimeWithTheArrowAndTheCounter) {
  CheckPointMissionScript& m = mission(3);
  m.object().set_active(true);
  // The counter shows how many gates have been reached, not the number of the next one: after the
  // first gate of three it reads "1" and "3".
  const struct {
    std::vector<bool> shown;
    const char* current;
  } after[] = {{{false, true, false}, "1"}, {{false, false, true}, "2"}};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE("after checkpoint " + std::to_string(k));
    reach(*truck, m, k);
    EXPECT_EQ(shown(m), after[k].shown);
    EXPECT_EQ(counter(), std::make_pair(std::string(after[k].current), std::string("3")));
    EXPECT_EQ(arrow->target.get(), m.Checkpoints[k + 1].get());
  }
  // A gate already passed does not count again: it is hidden.
  reach(*truck, m, 0);
  EXPECT_EQ(m.currentCheckpoint, 2);
  hud->CheckPointsCounter->set_active(true);
  reach(*truck, m, 2);
  EXPECT_EQ(m.currentCheckpoint, 3);
  EXPECT_EQ(shown(m), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(hud->CheckPointsCounter->active_self());
  // The last gate completes the mission without writing to the counter, so it keeps the "2" of the
  // gate before while the handler has counted all three.
  EXPECT_EQ(counter(), std::make_pair(std::string("2"), std::string("3")));
  EXPECT_EQ(handler->CollectedCheckpoints, 3);
}

TEST_F(SideMissionTest, trafficThroughTheZonesChangesNothing) {
  auto& offer = start_zone<MissionStartTrigger>(Vec3(30.0F, 0.0F, 0.0F));
  offer.MissionIndex = 4;
  auto& arena = start_zone<DestructionStartTrigger>(Vec3(60.0F, 0.0F, 0.0F));
  arena.missionIndex = 2;
  CheckPointMissionScript& m = mission(2);
  m.object().set_active(true);
  // The traffic car visits an offer zone, an arena zone and the gate that is currently up, staying
  // three steps in each, so all three kinds of trigger get the chance to react wrongly.
  for (const Vec3& at : {offer.object().position(), arena.object().position(), m.Checkpoints[0]->position()}) {
    drive(*traffic, at);
    steps(2);
    park(*traffic);
  }
  EXPECT_FALSE(hud->MissionStartPanel->active_self());
  EXPECT_FALSE(hud->DestructionMissionStartPanel->active_self());
  // The zones carry 4 and 2, so an index that is still 0 shows that neither of them was taken.
  EXPECT_EQ(handler->currentMissionIndex, 0);
  EXPECT_EQ(DestructionStartTrigger::instance.get(), nullptr);
  EXPECT_EQ(m.currentCheckpoint, 0);
  EXPECT_EQ(handler->CollectedCheckpoints, 0);
  EXPECT_EQ(shown(m), (std::vector<bool>{true, false}));
}

TEST_F(SideMissionTest, leavingAStartZoneHidesTheOfferAndKeepsTheNumberTheNextZoneOverwrites) {
  auto& first = start_zone<MissionStartTrigger>(Vec3(30.0F, 0.0F, 0.0F));
  first.MissionIndex = 3;
  auto& second = start_zone<MissionStartTrigger>(Vec3(60.0F, 0.0F, 0.0F));
  second.MissionIndex = 5;
  // The truck goes straight from the first zone to the second in the fourth row, so one leaves and
  // the other is entered within the same step. The offer must still be up afterwards, with 5 as
  // the index.
  const struct {
    const MissionStartTrigger* zone;  // where the truck is, or none
    bool offered;
    std::int32_t index;
  } steps_of_the_drive[] = {
      {&first, true, 3}, {nullptr, false, 3}, {&first, true, 3}, {&second, true, 5}, {nullptr, false, 5},
  };
  for (const auto& s : steps_of_the_drive) {
    SCOPED_TRACE(s.zone == nullptr ? "outside" : s.zone->object().name() + " " + std::to_string(s.zone->MissionIndex));
    if (s.zone != nullptr) {
      drive(*truck, s.zone->object().position());
    } else {
      park(*truck);
    }
    EXPECT_EQ(hud->MissionStartPanel->active_self(), s.offered);
    EXPECT_EQ(handler->currentMissionIndex, s.index);
  }
}

TEST_F(SideMissionTest, aSecondStartInOneVisitBeginsAgainAtTheFirstCheckpoint) {
  CheckPointMissionScript& m = mission(3);
  // Stands 30 m to the side, so that its gates do not overlap those of the first mission.
  CheckPointMissionScript& other = mission(2, 30.0F);
  m.object().set_active(true);
  reach(*truck, m, 0);
  // Left mid-run, another mission run in between, then this one again.
  m.object().set_active(false);
  other.object().set_active(true);
  reach(*truck, other, 0);
  other.object().set_active(false);
  // Activating the mission again must reset all of its progress: the count, the gate on show and
  // the arrow's target, which the other mission had moved in the meantime.
  m.object().set_active(true);
  EXPECT_EQ(CheckPointMissionScript::instance.get(), &m);
  EXPECT_EQ(m.currentCheckpoint, 0);
  EXPECT_EQ(shown(m), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(arrow->target.get(), m.Checkpoints[0].get());
  reach(*truck, m, 0);
  EXPECT_EQ(counter(), std::make_pair(std::string("1"), std::string("3")));
  // Reached checkpoints count across every run of the visit.
  EXPECT_EQ(handler->CollectedCheckpoints, 3);
}

TEST_F(SideMissionTest, theDestructionZoneEnteredLastIsTheOneOfferedAndSwitchedOff) {
  auto& a = start_zone<DestructionStartTrigger>(Vec3(30.0F, 0.0F, 0.0F));
  a.missionIndex = 1;
  auto& b = start_zone<DestructionStartTrigger>(Vec3(60.0F, 0.0F, 0.0F));
  b.missionIndex = 2;
  drive(*truck, a.object().position());
  EXPECT_TRUE(hud->DestructionMissionStartPanel->active_self());
  park(*truck);
  EXPECT_FALSE(hud->DestructionMissionStartPanel->active_self());
  EXPECT_EQ(DestructionStartTrigger::instance.get(), &a);  // kept after leaving
  drive(*truck, b.object().position());
  EXPECT_EQ(DestructionStartTrigger::instance.get(), &b);
  EXPECT_EQ(handler->currentMissionIndex, 2);
  // Called through the static instance, so it switches off whichever zone was entered last; the
  // zone entered earlier has to stay on.
  DestructionStartTrigger::instance->DisableThisObject();
  EXPECT_FALSE(b.object().active_self());
  EXPECT_TRUE(a.object().active_self());
}

TEST_F(SideMissionTest, anArenaIsSetBackAtRestEachTimeItsMissionIsSetUp) {
  SceneObject& m = object("Arena");
  m.set_active(false);
  std::vector<SceneObject*> crates;
  for (int k = 0; k < 3; ++k) {
    SceneObject& crate = m.add_child("Crate" + std::to_string(k));
    // The crates stand at x = -1.2, 0 and 1.2. Being 1.1 m wide they leave 0.1 m between
    // neighbours, and a centre at 0.55 m, half their height, puts them on the ground.
    crate.set_position(Vec3(static_cast<float>(k) * 1.2F - 1.2F, 0.55F, 20.0F));
    crate.add_component<RigidBody>().mass = 40.0F;
    crate.add_component<BoxCollider>().size = Vec3(1.1F);
    crates.push_back(&crate);
  }
  auto& script = m.add_component<DestructionMissionScript>();
  m.set_active(true);
  EXPECT_EQ(DestructionMissionScript::instance.get(), &script);
  steps(5);
  // Taken after five steps, once the crates have come to rest. The middle crate is the one
  // measured because it stands right in the truck's path at x = 0.
  const Vec3 start = crates[1]->position();
  // The truck ploughs through at 15 m/s.
  truck->get_component<RigidBody>()->teleport(Vec3(0.0F, 0.6F, 8.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  truck->get_component<RigidBody>()->set_velocity(Vec3(0.0F, 0.0F, 15.0F));
  steps(60);
  // Makes sure that the arena really was knocked about, since otherwise the reset below would
  // prove nothing.
  EXPECT_GT(glm::distance(crates[1]->position(), start), 2.0F);
  m.set_active(false);
  // The truck is moved away while the arena is off, so it does not stand among the crates when
  // they return.
  park(*truck);
  m.set_active(true);
  steps(3);
  for (SceneObject* crate : crates) {
    SCOPED_TRACE(crate->name());
    // Being back in place is not enough: a crate that kept its speed from the crash would fly off
    // again. The limit of 0.5 leaves room for a little settling in the three steps.
    EXPECT_LT(crate->get_component<RigidBody>()->velocity().y, 0.5F);
    EXPECT_LT(glm::length(crate->get_component<RigidBody>()->velocity()), 0.5F);
  }
  EXPECT_NEAR(glm::distance(crates[1]->position(), start), 0.0F, 0.05F);
}

}  // namespace
}  // namespace tr::test
