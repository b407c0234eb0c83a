/*
 * Sets down vehicles on standing pedestrians and checks what the touch causes: cash, a popup,
 * voices, and a walker replaced by a ragdoll. Speed reaches the pedestrians as text: a test writes
 * the dashboard label, teleports a vehicle into a trigger volume for one physics step, then reads
 * the store, the audio sources and the scene. The fixture builds that street and its helpers keep
 * the order of label first, step second. Separate suites send a body against a boundary wall with
 * its own small scene, and feed texts straight to the speed parser with no scene at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameplayUIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/traffic/Ragdoll.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/CarController.h"
#include "world/DashboardSpeed.h"
#include "world/FemalePadestrian.h"
#include "world/IgnoreBoundries_forPedestrians.h"
#include "world/IgnoreBoundries_forTrafficVehicles.h"
#include "world/MalePadestrian.h"
#include "world/RagdollConverter.h"

namespace tr::test {
namespace {

// A street along +Z: the HUD's street-voice, item and death sources with their clips,
// the cash popup and counter, a dashboard label the test writes as the vehicle kit
// would, the player's truck (with its CarController) and a traffic car parked at the
// south end, and a woman and a man standing 40 m apart up the street, each with a wide
// shout volume and a hit volume.
class PedestriansTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  // Builds the scene in dependency order: HUD and label first, then the ragdoll template, which
  // each pedestrian's converter points to, then pedestrians and vehicles. No step runs until
  // everything is wired, so components meet their first update with their references set.
  PedestriansTest() {
    ground(400.0F, 400.0F);
    // Makes a clip of 22050 samples at 44100 per second, half a second of sound in one channel,
    // long enough to be still playing when a test looks for it a step or two later. The returned
    // raw pointer stays valid as clips_ grows, because it points at the clip and not at the
    // vector's element.
    auto clip = [this](const char* name) {
      clips_.push_back(std::make_shared<AudioClip>(name, std::vector<float>(22050, 0.2F), 44100));
      return clips_.back().get();
    };
    SceneObject& hud_object = object("HUD");
    auto h = std::make_shared<GameplayUIManager>();
    h->StreetFx = &hud_object.add_child("StreetFx").add_component<AudioSource>();
    h->ItemsFx = &hud_object.add_child("ItemsFx").add_component<AudioSource>();
    h->PeopleDeathFx = &hud_object.add_child("PeopleDeathFx").add_component<AudioSource>();
    h->WomenFx = {clip("Woman")};
    h->MenFx = {clip("Man")};
    h->Cash = clip("Cash");
    h->CashCollectedAnim = &hud_object.add_child("CashCollectedAnim");
    // Hidden at the start, so finding it active after a strike shows that the payment switched it
    // on.
    h->CashCollectedAnim->set_active(false);
    h->CashText = &hud_object.add_child("CashText").add_component<Text>();
    // A plain observer pointer; the HUD object has to keep the component alive once the local
    // shared pointer goes out of scope.
    hud = h.get();
    hud_object.attach(h);
    SceneObject& dash = object("Dashboard");
    label = &dash.add_component<Text>();
    // Disabled because the label's text is to come from put() alone.
    dash.add_component<Dashboard>().set_enabled(false);

    // The ragdoll left behind: a body of two parts.
    ragdoll_template = std::make_shared<SceneObject>("Ragdoll");
    ragdoll_template->add_component<Ragdoll>();
    for (const char* part : {"Pelvis", "Torso"}) {
      SceneObject& p = ragdoll_template->add_child(part);
      // Wrapping the literal in std::string compares the text; two char pointers would compare
      // addresses. The parts sit 0.4 m apart and each box is 0.3 m high, so they start without
      // overlapping.
      p.set_local_position(Vec3(0.0F, part == std::string("Pelvis") ? 1.0F : 1.4F, 0.0F));
      p.add_component<RigidBody>().mass = 20.0F;
      p.add_component<BoxCollider>().size = Vec3(0.4F, 0.3F, 0.25F);
    }
    runtime.active_scene()->add_template(ragdoll_template);

    // The shout volumes reach 6 m from each pedestrian, so at 40 m apart a 6 m long vehicle beside
    // one cannot touch the other's.
    woman = &pedestrian<FemalePadestrian>("Woman", Vec3(0.0F, 0.0F, 0.0F));
    man = &pedestrian<MalePadestrian>("Man", Vec3(0.0F, 0.0F, 40.0F));
    truck = &vehicle("Truck", "Player", kParked);
    car = &truck->add_component<CarController>();
    car->explo = clip("Explo");
    car->bum = clip("Bum");
    traffic = &vehicle("Car", "Traffic", kParked + Vec3(8.0F, 0.0F, 0.0F));
    // Lets the components start while both vehicles are still about 150 m from the nearest volume.
    steps(2);
  }
  // Resets the static instance pointers so the next test does not begin with ones left from this
  // test's scene.
  ~PedestriansTest() override {
    GameplayUIManager::instance = nullptr;
    Dashboard::instance = nullptr;
    CarController::instance = nullptr;
  }

  // The height of 0.6 m is half the 1 m high vehicle box plus 0.1 m of clearance above y = 0.
  static constexpr Vec3 kParked{0.0F, 0.6F, -150.0F};

  // Builds one pedestrian whose shouting component is chosen by the template argument. The two
  // trigger volumes are separate children, so each component sits beside its own: the shout volume
  // reaches 6 m to each side, the hit volume 0.5 m. The converter points back to the root, so a
  // fall takes away the whole pedestrian and not just the hit volume.
  template <class Shout>
  SceneObject& pedestrian(const std::string& name, const Vec3& at) {
    SceneObject& p = object(name, at);
    p.set_layer(kPedestrianLayer);
    SceneObject& shout = p.add_child("ShoutZone");
    auto& wide = shout.add_component<BoxCollider>();
    wide.is_trigger = true;
    wide.center = Vec3(0.0F, 1.0F, 0.0F);
    wide.size = Vec3(12.0F, 2.0F, 12.0F);
    shout.add_component<Shout>();
    SceneObject& hit = p.add_child("HitZone");
    auto& box = hit.add_component<BoxCollider>();
    box.is_trigger = true;
    box.center = Vec3(0.0F, 0.9F, 0.0F);
    box.size = Vec3(1.0F, 1.8F, 1.0F);
    auto& converter = hit.add_component<RagdollConverter>();
    converter.Pedestrian = &p;
    converter.Ragdoll = ragdoll_template.get();
    return p;
  }
  // Truck and traffic car get identical bodies. What sets them apart is the tag, which park() also
  // uses to pick a parking place, and the CarController added to the truck afterwards.
  SceneObject& vehicle(const std::string& name, const std::string& tag, const Vec3& at) {
    SceneObject& v = object(name, at);
    v.set_tag(tag);
    v.add_component<RigidBody>().mass = 5000.0F;
    v.add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 6.0F);
    return v;
  }
  // The vehicle set down at `to` with the dashboard showing `shown`, one step there.
  void put(SceneObject& v, const Vec3& to, const std::string& shown) {
    // Written before the step, since the step is what brings the vehicle into the volume and the
    // speed must already be there to be read.
    label->text = shown;
    RigidBody* body = v.get_component<RigidBody>();
    body->teleport(to + Vec3(0.0F, 0.6F, 0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
    // Clears any speed left from falling or an earlier push, so the body stays where it was put
    // during the step.
    body->set_velocity(Vec3(0.0F));
    steps(1);
  }
  // Ends the contact, so that the next put() counts as a new touch. put() adds 0.6 m of height,
  // which is why it is subtracted from kParked here. The label is left at "0".
  void park(SceneObject& v) {
    put(v, v.tag() == "Player" ? kParked - Vec3(0.0F, 0.6F, 0.0F) : Vec3(8.0F, 0.0F, -150.0F), "0");
  }
  // Into the shout volume only, 5 m to the side of the pedestrian.
  void brush_past(SceneObject& v, const SceneObject& who, const std::string& shown) {
    // The vehicle is 2.5 m wide, so its near side lies 5 - 1.25 = 3.75 m from the pedestrian:
    // inside the 6 m reach of the shout volume and well outside the 0.5 m of the hit volume.
    put(v, who.position() + Vec3(5.0F, 0.0F, 0.0F), shown);
    park(v);
  }
  // Puts the vehicle right on the pedestrian, which overlaps both volumes, and leaves it there. A
  // second strike counts as a new touch only after park().
  void strike(SceneObject& v, const SceneObject& who, const std::string& shown) {
    put(v, who.position(), shown);
    frames(1);  // the struck pedestrian goes at the end of the frame
  }
  // Compares clip identity, not just whether the source is sounding, so a test can tell whose
  // voice it hears.
  [[nodiscard]] bool voice(const AudioSource& source, const AudioClip* clip) const {
    for (const AudioSource::Voice& v : source.voices()) {
      if (v.clip.get() == clip) {
        return true;
      }
    }
    return false;
  }

  // Holds ownership of the clips; the HUD and the truck are handed raw pointers to them.
  std::vector<std::shared_ptr<AudioClip>> clips_;
  std::shared_ptr<SceneObject> ragdoll_template;
  GameplayUIManager* hud = nullptr;
  Text* label = nullptr;
  SceneObject* woman = nullptr;
  SceneObject* man = nullptr;
  SceneObject* truck = nullptr;
  SceneObject* traffic = nullptr;
  CarController* car = nullptr;
};

// The label text at the moment of the strike, and whether that speed is enough to knock the
// pedestrian down.
struct StrikeCase {
  const char* name;
  const char* shown;
  bool falls;
};
TR_PRINT_CASE_BY_NAME(StrikeCase)

class PedestrianStrikeTest : public PedestriansTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(PedestrianStrikeTest, paysTheBonusAtAnySpeedAndFallsAsARagdollAboveThirty) {
  const StrikeCase& c = GetParam();
  // Starting from 50 shows that the bonus of 100 is added to the stored cash and does not replace
  // it.
  store.set_int("TotalCash", 50);
  // Copied before the strike, because a fall destroys the hit volume along with its pedestrian.
  const Vec3 where = woman->find_child("HitZone")->position();
  strike(*truck, *woman, c.shown);
  EXPECT_EQ(store.get_int("TotalCash"), 150);
  EXPECT_EQ(hud->CashText->text, "150");
  EXPECT_TRUE(hud->CashCollectedAnim->active_self());
  EXPECT_TRUE(voice(*hud->ItemsFx, hud->Cash.get()));
  // The registered template has the same name, so the null result expected for slow strikes also
  // relies on find() passing over templates.
  const SceneObject* body = runtime.active_scene()->find("Ragdoll");
  if (c.falls) {
    EXPECT_EQ(runtime.active_scene()->find("Woman"), nullptr) << "the walker is gone";
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->get_component<Ragdoll>(), nullptr);
    EXPECT_NEAR(glm::distance(body->position(), where), 0.0F, 1e-3F);
    EXPECT_TRUE(voice(*hud->PeopleDeathFx, car->explo.get()));
    EXPECT_TRUE(voice(*hud->PeopleDeathFx, car->bum.get()));
  } else {
    EXPECT_NE(runtime.active_scene()->find("Woman"), nullptr) << "the pedestrian stays";
    EXPECT_EQ(body, nullptr);
    EXPECT_TRUE(hud->PeopleDeathFx->voices().empty());
  }
}

// 30 and 31 pin the threshold as strictly above 30. The unreadable text counts as speed 0: it
// still pays but knocks nobody down.
INSTANTIATE_TEST_SUITE_P(Speeds, PedestrianStrikeTest,
                         ::testing::Values(StrikeCase{"atThirty", "30", false}, StrikeCase{"atThirtyOne", "31", true},
                                           StrikeCase{"atSixty", "60", true},
                                           StrikeCase{"withAnUnreadableDashboard", "fast", false}),
                         [](const ::testing::TestParamInfo<StrikeCase>& info) { return std::string(info.param.name); });

// Two touches at 100 each make 200, and the woman survives both because 12 and 20 are below the
// falling speed. The traffic car comes at 80, well above it, so its lack of effect is not a matter
// of speed.
TEST_F(PedestriansTest, eachNewTouchAtLowSpeedPaysAgainAndOtherBodiesPayNothing) {
  strike(*truck, *woman, "12");
  park(*truck);
  strike(*truck, *woman, "20");
  park(*truck);
  EXPECT_EQ(store.get_int("TotalCash"), 200);
  strike(*traffic, *woman, "80");
  EXPECT_EQ(store.get_int("TotalCash"), 200);
  EXPECT_NE(runtime.active_scene()->find("Woman"), nullptr);
}

struct ShoutCase {
  const char* name;
  const char* shown;
  bool shouts;
};
TR_PRINT_CASE_BY_NAME(ShoutCase)

class PedestrianShoutTest : public PedestriansTest, public ::testing::WithParamInterface<ShoutCase> {};

TEST_P(PedestrianShoutTest, aWomanAndAManShoutAtFiftyOrMoreWithTheirOwnVoices) {
  const ShoutCase& c = GetParam();
  brush_past(*truck, *woman, c.shown);
  EXPECT_EQ(voice(*hud->StreetFx, hud->WomenFx[0].get()), c.shouts);
  // brush_past() has already parked the truck and set the label to "0", so this holds only if the
  // speed was read on entering the volume and not refreshed afterwards.
  EXPECT_EQ(woman->find_child("ShoutZone")->get_component<FemalePadestrian>()->speed, parse_speed_text(c.shown));
  if (c.shouts) {
    // The one street source is moved to whoever shouts, so the voice comes from the right place.
    EXPECT_NEAR(glm::distance(hud->StreetFx->object().position(), woman->find_child("ShoutZone")->position()), 0.0F,
                1e-3F);
  }
  // Needed before the man's turn: a voice still playing on the shared source would keep him
  // silent.
  hud->StreetFx->stop();
  brush_past(*truck, *man, c.shown);
  EXPECT_EQ(voice(*hud->StreetFx, hud->MenFx[0].get()), c.shouts);
  EXPECT_EQ(store.get_int("TotalCash"), 0) << "brushing past pays nothing";
}

// 49 and 50 pin the shouting threshold as inclusive, unlike the strict one for falling.
INSTANTIATE_TEST_SUITE_P(Speeds, PedestrianShoutTest,
                         ::testing::Values(ShoutCase{"at49", "49", false}, ShoutCase{"at50", "50", true},
                                           ShoutCase{"at90", "90", true}),
                         [](const ::testing::TestParamInfo<ShoutCase>& info) { return std::string(info.param.name); });

// The woman's half-second clip is still sounding when the truck reaches the man, and both share
// StreetFx. His shout is dropped, not mixed in.
TEST_F(PedestriansTest, aShoutDoesNotInterruptAVoiceAlreadyPlaying) {
  brush_past(*truck, *woman, "70");
  ASSERT_TRUE(voice(*hud->StreetFx, hud->WomenFx[0].get()));
  brush_past(*truck, *man, "70");
  EXPECT_FALSE(voice(*hud->StreetFx, hud->MenFx[0].get()));
  EXPECT_TRUE(voice(*hud->StreetFx, hud->WomenFx[0].get()));
}

// At 90 the player's truck would draw a shout, so silence here depends on which vehicle it is.
TEST_F(PedestriansTest, trafficBrushingPastRaisesNoShout) {
  brush_past(*traffic, *woman, "90");
  EXPECT_FALSE(hud->StreetFx->is_playing());
}

// A wall on the boundary layer across the street, and a body of one layer dropped
// against it from the side: whether it passes through.
struct BoundaryCase {
  const char* name;
  int layer;
  bool pedestrians_let_through;
  bool traffic_let_through;
  bool passes;
};
TR_PRINT_CASE_BY_NAME(BoundaryCase)

class BoundaryWallsTest : public ::testing::Test,
                          public PhysicsTestRuntime,
                          public ::testing::WithParamInterface<BoundaryCase> {};

// The components sit on other objects than the body sent at the wall, so a body that passes shows
// that they open the wall for a whole layer and not just for their own object.
TEST_P(BoundaryWallsTest, letThroughTheLayersTheirComponentsName) {
  const BoundaryCase& c = GetParam();
  ground();
  SceneObject& wall = object("Wall", Vec3(0.0F, 2.0F, 5.0F));
  wall.set_layer(kBoundaryLayer);
  wall.add_component<BoxCollider>().size = Vec3(20.0F, 4.0F, 1.0F);
  if (c.pedestrians_let_through) {
    SceneObject& p = object("Walker");
    // Kinematic, so the walker, which has no collider, does not fall.
    p.add_component<RigidBody>().set_kinematic(true);
    p.add_component<IgnoreBoundries_forPedestrians>();
  }
  if (c.traffic_let_through) {
    object("TrafficCar").add_component<IgnoreBoundries_forTrafficVehicles>();
  }
  SceneObject& body = object("Body", Vec3(0.0F, 1.0F, 0.0F));
  body.set_layer(static_cast<std::uint8_t>(c.layer));
  auto& rigid = body.add_component<RigidBody>();
  rigid.mass = 70.0F;
  body.add_component<BoxCollider>().size = Vec3(0.6F, 1.6F, 0.6F);
  // Gives the components a step to take effect before the body moves.
  steps(1);
  rigid.set_velocity(Vec3(0.0F, 0.0F, 8.0F));
  steps(60);
  // The wall spans z = 4.5 to 5.5 and the body is 0.3 m deep on each side of its centre. A blocked
  // body stops near 4.2 and one that is through is clear from 5.8, so 6 separates the two.
  EXPECT_EQ(body.position().z > 6.0F, c.passes) << "z = " << body.position().z;
}

// The third case shows that the pedestrians' component does not open the wall for traffic; the
// last, that layer 0 stays blocked even with both components present.
INSTANTIATE_TEST_SUITE_P(
    Layers, BoundaryWallsTest,
    ::testing::Values(BoundaryCase{"aPedestrianWithoutTheComponent", 8, false, false, false},
                      BoundaryCase{"aPedestrian", 8, true, false, true},
                      BoundaryCase{"aTrafficCarAfterThePedestriansComponent", 9, true, false, false},
                      BoundaryCase{"aTrafficCar", 9, false, true, true},
                      BoundaryCase{"thePlayersVehicle", 0, true, true, false}),
    [](const ::testing::TestParamInfo<BoundaryCase>& info) { return std::string(info.param.name); });

// A dashboard's speed text and the speed read from it.
struct SpeedText {
  const char* name;
  const char* text;
  std::int32_t speed;
};
TR_PRINT_CASE_BY_NAME(SpeedText)

class DashboardSpeedTest : public ::testing::TestWithParam<SpeedText> {};

// Parsing is all or nothing: "57 " gives 0, not 57. A minus sign is accepted, and 99999999999,
// beyond the 32-bit maximum of 2147483647, gives 0 and is not clamped.
TEST_P(DashboardSpeedTest, aTextThatIsNoWholeNumberReadsAsZero) {
  EXPECT_EQ(parse_speed_text(GetParam().text), GetParam().speed) << '"' << GetParam().text << '"';
}

// Case names with spaces are not valid gtest names, so CaseNamer supplies them here in place of
// the plain string used above.
INSTANTIATE_TEST_SUITE_P(Texts, DashboardSpeedTest,
                         ::testing::Values(SpeedText{"0", "0", 0}, SpeedText{"57", "57", 57},
                                           SpeedText{"131", "131", 131}, SpeedText{"empty", "", 0},
                                           SpeedText{"a leading space", " 57", 0},
                                           SpeedText{"a trailing space", "57 ", 0}, SpeedText{"a fraction", "57.4", 0},
                                           SpeedText{"a word", "km", 0}, SpeedText{"negative", "-12", -12},
                                           SpeedText{"too large", "99999999999", 0}),
                         CaseNamer{});

}  // namespace
}  // namespace tr::test
