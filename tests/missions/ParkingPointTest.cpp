/*
 * Parks a truck in a trigger bay under simulated physics and checks how the gauge fills, empties
 * and completes. Most tests teleport the truck in, run one step for the enter, then count further
 * steps, as each step a player collider stays inside adds a fixed share to the gauge. Completion
 * is read from the stored cash, which the collection's handler books. The handlers and the HUD are
 * reached through static instances, so the fixture builds them anew and clears the pointers after
 * each test.
 */
#include <gtest/gtest.h>

#include "gameplay/GameplayHandler.h"
#include "gameplay/NewGamePlayUI.h"
#include "missions/ParkingArrow.h"
#include "missions/ParkingPoint.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/TrashAnimHandler.h"

namespace tr::test {
namespace {

constexpr std::int32_t kLevelReward = TrashAnimHandler::kLevelReward;

// A street with a bay 40 m ahead of the truck: the HUD's gauge and its sound, the
// collection's handler (it books the reward, which tells when the bay completed) and
// the gameplay handler holding the truck.
class ParkingPointTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  ParkingPointTest() {
    ground(400.0F, 400.0F);
    SceneObject& hud = object("Hud");
    ui = &hud.add_component<NewGamePlayUI>();
    gauge = &object("Gauge").add_component<Image>();
    // Off from the beginning, so that finding it enabled later proves the enter switched it on.
    gauge->set_enabled(false);
    ui->ParkingImage = gauge;
    beeps = std::make_shared<AudioClip>("Beeps", std::vector<float>(22050, 0.5F), 22050);
    audio = &object("Beeps").add_component<AudioSource>();
    // The source gets a bare pointer; the fixture's shared_ptr keeps the clip alive.
    audio->clip = beeps.get();
    // The clip is one second long (22050 samples at 22050 Hz). Looping means silence later comes
    // from a stop and not from the clip running out.
    audio->loop = true;
    ui->ParkingAudio = audio;
    object("Trash").add_component<TrashAnimHandler>();
    gameplay = &object("Gameplay").add_component<GameplayHandler>();

    SceneObject& bay_object = object("Bay", kBay);
    box = &bay_object.add_component<BoxCollider>();
    box->is_trigger = true;
    box->center = Vec3(0.0F, 2.0F, 0.0F);
    // Spans z 34 to 46 and reaches from the street up to 4 m. A truck 8 m long parked at z 40
    // covers 36 to 44 and fits inside.
    box->size = Vec3(5.0F, 4.0F, 12.0F);
    bay = &bay_object.add_component<ParkingPoint>();
    bay->ParkingCollider = box;
    bay->Arrow = &object("Arrow", kBay + Vec3(0.0F, 6.0F, 0.0F));
    bay->Sprites = &object("Markings", kBay);
    bay->TrashBasket = &object("Basket", kBay + Vec3(3.0F, 0.0F, -5.0F));

    truck = &vehicle("Truck", "Player", Vec3(0.0F, 0.6F, 0.0F));
    gameplay->playerCar = truck;
    steps(3);  // everything started, the truck resting on the street
  }
  // The pointers are static and would otherwise still refer to this test's objects when the next
  // one starts.
  ~ParkingPointTest() override {
    NewGamePlayUI::instance = nullptr;
    TrashAnimHandler::instance = nullptr;
    GameplayHandler::instance = nullptr;
  }

  static constexpr Vec3 kBay{0.0F, 0.0F, 40.0F};

  // A box body of 2.5 x 1 x 8 m with the given tag.
  SceneObject& vehicle(const std::string& name, const std::string& tag, const Vec3& at) {
    SceneObject& v = object(name, at);
    v.set_tag(tag);
    v.add_component<RigidBody>().mass = 5000.0F;
    v.add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 8.0F);
    return v;
  }
  // Clears the velocity as well, so that the vehicle doesn't drift on from its new place.
  void move(SceneObject& v, const Vec3& to) {
    RigidBody* body = v.get_component<RigidBody>();
    body->teleport(to, Quat(1.0F, 0.0F, 0.0F, 0.0F));
    body->set_velocity(Vec3(0.0F));
  }
  void park() { move(*truck, kBay + Vec3(0.0F, 0.6F, 0.0F)); }
  void leave() { move(*truck, Vec3(0.0F, 0.6F, 0.0F)); }
  // Compares for equality, so a second payment would make this false again.
  [[nodiscard]] bool completed() const { return store.get_int("TotalCash") == kLevelReward; }
  // Physics steps until the bay completes, at most `limit`.
  int steps_to_complete(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      steps(1);
      if (completed()) {
        return n;
      }
    }
    return -1;
  }

  NewGamePlayUI* ui = nullptr;
  Image* gauge = nullptr;
  // Owns the clip that the audio source points to.
  std::shared_ptr<AudioClip> beeps;
  AudioSource* audio = nullptr;
  GameplayHandler* gameplay = nullptr;
  BoxCollider* box = nullptr;
  ParkingPoint* bay = nullptr;
  SceneObject* truck = nullptr;
};

TEST_F(ParkingPointTest, oneColliderFillsTheGaugeIn143StaysThenTheBayFreezesTheTruckAndHidesItself) {
  park();
  steps(1);  // the enter: the gauge shows at 0, the arrow goes, the beeps start
  EXPECT_TRUE(gauge->enabled());
  EXPECT_FLOAT_EQ(gauge->fill_amount(), 0.0F);
  EXPECT_FALSE(bay->Arrow->active_self());
  EXPECT_TRUE(audio->is_playing());
  // The enter step adds nothing, so 100 stays at 0.007 each give 0.7.
  steps(100);
  EXPECT_NEAR(gauge->fill_amount(), 0.7F, 1e-4F);
  EXPECT_FALSE(completed());
  // 142 stays reach 0.994 and the 143rd reaches 1.001, past full; 100 are already done, leaving
  // 43.
  EXPECT_EQ(steps_to_complete(), 43);  // stays 101..143
  EXPECT_FALSE(gauge->enabled());
  EXPECT_TRUE(truck->get_component<RigidBody>()->kinematic());
  EXPECT_FALSE(bay->TrashBasket->active_self());
  EXPECT_FALSE(bay->Sprites->active_self());
  EXPECT_FALSE(audio->is_playing());
  EXPECT_FALSE(box->enabled());
}

TEST_F(ParkingPointTest, aVehicleWithTwoCollidersInsideFillsItTwiceAsFast) {
  SceneObject& rear = truck->add_child("Rear");
  // The child carries the tag too, so its collider counts as a player's.
  rear.set_tag("Player");
  rear.set_local_position(Vec3(0.0F, 0.8F, -2.0F));
  rear.add_component<BoxCollider>().size = Vec3(2.0F, 1.0F, 2.0F);
  park();
  steps(1);
  // After 71 steps there are 142 stays, or 0.994; the 143rd falls in step 72.
  EXPECT_EQ(steps_to_complete(), 72);  // two stays a step: 143 after 71.5 steps
}

TEST_F(ParkingPointTest, leavingEmptiesTheGaugeAndComingBackStartsFromZero) {
  park();
  steps(1 + 129);  // 0.903
  EXPECT_GT(gauge->fill_amount(), 0.9F);
  leave();
  steps(1);
  EXPECT_FLOAT_EQ(gauge->fill_amount(), 0.0F);
  EXPECT_FALSE(gauge->enabled());
  EXPECT_TRUE(bay->Arrow->active_self());
  EXPECT_FALSE(audio->is_playing());
  park();
  steps(1);
  EXPECT_TRUE(audio->is_playing());
  // Were the 0.903 kept, 14 stays would be enough; the full 143 shows the fill began again at
  // zero.
  EXPECT_EQ(steps_to_complete(), 143);
}

TEST_F(ParkingPointTest, trafficInTheBayNeitherFillsNorResetsTheGauge) {
  SceneObject& car = vehicle("TrafficCar", "Untagged", kBay + Vec3(0.0F, 0.6F, 3.5F));
  steps(50);
  EXPECT_FALSE(gauge->enabled());
  park();
  steps(1 + 50);
  const float filled = gauge->fill_amount();
  move(car, Vec3(30.0F, 0.6F, 0.0F));  // the car leaves while the truck stays
  steps(1);
  // After 50 stays the gauge is near 0.35. The car's exit must not empty it, and the truck's stay
  // in this same step still adds its share.
  EXPECT_NEAR(gauge->fill_amount(), filled + ParkingPoint::kFillPerStay, 1e-5F);
}

TEST_F(ParkingPointTest, aCompletedBayReactsToNothingMore) {
  park();
  steps(1);
  ASSERT_GT(steps_to_complete(), 0);
  // Completion froze the truck; it is released so that it can move as an ordinary body again.
  truck->get_component<RigidBody>()->set_kinematic(false);
  leave();
  steps(5);
  EXPECT_FALSE(bay->Arrow->active_self());  // no exit call brought it back
  park();
  // More than twice the 143 stays a filling takes, so a bay still at work would have paid again.
  steps(300);
  EXPECT_EQ(store.get_int("TotalCash"), kLevelReward);  // paid once
  EXPECT_FALSE(gauge->enabled());
}

TEST_F(ParkingPointTest, theBaysArrowTurnsToTheTruckAndFindsANewOne) {
  auto& arrow = bay->Arrow->add_component<ParkingArrow>();
  steps(2);
  const Vec3 to_truck = glm::normalize(truck->position() - bay->Arrow->position());
  // A dot product above 0.999 allows an error of about 2.5 degrees.
  EXPECT_GT(glm::dot(bay->Arrow->forward(), to_truck), 0.999F);
  // A vehicle made anew (a restart of the car) is taken up from the handler.
  SceneObject& other = vehicle("Pickup", "Player", Vec3(40.0F, 0.6F, 40.0F));
  runtime.destroy(*truck);
  gameplay->playerCar = &other;
  steps(3);
  EXPECT_EQ(arrow.Target.get(), &other);
  const Vec3 to_other = glm::normalize(other.position() - bay->Arrow->position());
  EXPECT_GT(glm::dot(bay->Arrow->forward(), to_other), 0.999F);
}

}  // namespace
}  // namespace tr::test
