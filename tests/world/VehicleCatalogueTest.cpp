/*
 * Checks the shipped vehicle catalogue and the code that reads it. game_catalogue parses the
 * shipped file for the tests on prices, driving figures, garage bars and the truck's arm, while
 * one_vehicle builds small JSON texts for the tests on faults and tuning. Stored figures are
 * measured again from each tuning, and the bars are worked out from those figures, so a change of
 * tuning has to be followed by new figures in the catalogue. The arm test also reads the
 * cut-scene's scene file, which must be edited together with the trucks' parts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/TextFile.h"
#include "tests/support/NamedCases.h"
#include "world/VehicleCatalogue.h"
#include "world/VehicleFigures.h"

namespace tr::test {
namespace {

const std::filesystem::path kCatalogue = std::filesystem::path(TR_CONTENT_DIR) / "vehicles/catalogue.json";

// ASSERT cannot be used in a function that returns a value, so a failure is recorded and the work
// goes on: a missing file becomes empty text, which fails to parse and gives a catalogue without
// vehicles.
VehicleCatalogue game_catalogue() {
  const auto text = read_text_file(kCatalogue);
  EXPECT_TRUE(text.has_value()) << kCatalogue;
  VehicleCatalogueResult parsed = parse_vehicle_catalogue(text.value_or(""), "vehicles/catalogue.json");
  EXPECT_TRUE(parsed.catalogue.has_value()) << parsed.error;
  return parsed.catalogue.value_or(VehicleCatalogue{});
}

// Bars in the order the garage shows them.
std::array<float, 4> bars_of(const VehicleStatBars& b) { return {b.speed, b.acceleration, b.handling, b.grip}; }

TEST(VehicleCatalogueTest, theGameSellsSixVehiclesFromAFreeTruckUp) {
  const VehicleCatalogue catalogue = game_catalogue();
  ASSERT_GE(catalogue.vehicles.size(), 6U);
  EXPECT_EQ(catalogue.vehicles[0].id, "GarbageTruck");
  EXPECT_EQ(catalogue.vehicles[0].price, 0);
  const auto earning = std::count_if(catalogue.vehicles.begin(), catalogue.vehicles.end(),
                                     [](const CatalogueVehicle& v) { return v.earning_only; });
  EXPECT_EQ(earning, 1);
  // Cash prices rise along the list; the dearest is reached after about thirty levels
  // (300 each) and a few side missions (1000 each).
  std::int32_t last = -1;
  // Starting from -1 lets the free truck's price of 0 pass as a rise. Equal prices fail, and after
  // the loop last holds the dearest cash price.
  for (const CatalogueVehicle& v : catalogue.vehicles) {
    if (!v.earning_only) {
      EXPECT_GT(v.price, last) << v.id;
      last = v.price;
    }
  }
  EXPECT_GE(last, 15000);
  EXPECT_LE(last, 30000);
}

// The bars come from the stored figures, and the stored figures are what the tuning
// drives like: measured again here on the kit's flat road.
TEST(VehicleCatalogueTest, storedFiguresAreWhatEachTuningDrives) {
  // The range binds to a member of the temporary catalogue, which keeps the whole object alive for
  // the loop. Reaching the list through a function that returns a reference would not do so before
  // C++23.
  for (const CatalogueVehicle& v : game_catalogue().vehicles) {
    SCOPED_TRACE(v.id);
    const DrivingFigures measured = measure_vehicle(v.tuning);
    const VehicleBarFigures& m = measured.bars;
    // The printed line shows the measured values to store after a change of tuning. The 0-40 time
    // and the braking distance are printed but not compared.
    std::cout << v.id << ": top " << m.top_speed_kmh << " km/h, 0-40 " << measured.zero_to_forty_s << " s, 0-60 "
              << m.zero_to_sixty_s << " s, 60-0 " << measured.braking_sixty_m << " m, radius " << m.turning_radius_m
              << " m, grip " << m.lateral_grip_g << " g\n";
    EXPECT_NEAR(v.figures.top_speed_kmh, m.top_speed_kmh, 1.0F);
    EXPECT_NEAR(v.figures.zero_to_sixty_s, m.zero_to_sixty_s, 0.1F);
    EXPECT_NEAR(v.figures.turning_radius_m, m.turning_radius_m, 0.1F);
    EXPECT_NEAR(v.figures.lateral_grip_g, m.lateral_grip_g, 0.02F);
  }
}

TEST(VehicleCatalogueTest, eachDearerVehicleIsBetterOnTwoBarsAtLeast) {
  const VehicleCatalogue catalogue = game_catalogue();
  const std::vector<VehicleStatBars> bars = stat_bars(catalogue);
  ASSERT_EQ(bars.size(), catalogue.vehicles.size());
  for (const VehicleStatBars& b : bars) {
    for (const float value : bars_of(b)) {
      EXPECT_GT(value, 0.0F);
      EXPECT_LE(value, 1.0F);
    }
  }
  // Cash vehicles in price order, each against the one before it.
  std::size_t previous = 0;
  for (std::size_t i = 1; i < catalogue.vehicles.size(); ++i) {
    if (catalogue.vehicles[i].earning_only) {
      continue;
    }
    const auto now = bars_of(bars[i]);
    const auto before = bars_of(bars[previous]);
    int better = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // The gap keeps rounding from counting as progress: 0.504 against 0.500 is not better, 0.506
      // is.
      better += now[k] > before[k] + 0.005F ? 1 : 0;
    }
    EXPECT_GE(better, 2) << catalogue.vehicles[i].id << " against " << catalogue.vehicles[previous].id;
    previous = i;
  }
}

TEST(VehicleCatalogueTest, barsAreNormalisedWithTheBestVehicleFull) {
  VehicleCatalogue catalogue;
  catalogue.vehicles.resize(2);
  // The values are top speed, time to 60, turning radius and grip. Speed and grip are divided by
  // the largest value, 100 / 150 for speed. For time and radius less is better, so the smallest is
  // divided by the vehicle's own: 5 / 10 and 10 / 20.
  catalogue.vehicles[0].figures = {100.0F, 10.0F, 20.0F, 0.5F};
  catalogue.vehicles[1].figures = {150.0F, 5.0F, 10.0F, 1.0F};
  const std::vector<VehicleStatBars> bars = stat_bars(catalogue);
  EXPECT_FLOAT_EQ(bars[0].speed, 100.0F / 150.0F);
  EXPECT_FLOAT_EQ(bars[0].acceleration, 0.5F);  // twice as long to 60
  EXPECT_FLOAT_EQ(bars[0].handling, 0.5F);      // twice the radius
  EXPECT_FLOAT_EQ(bars[0].grip, 0.5F);
  for (const float value : bars_of(bars[1])) {
    EXPECT_FLOAT_EQ(value, 1.0F);
  }
}

struct BadCatalogue {
  const char* name;
  std::string text;
  const char* error;  // a part of the message: where the fault is
};
TR_PRINT_CASE_BY_NAME(BadCatalogue)

std::string one_vehicle(const std::string& fields) {
  // The fields are spliced in after the figures, so they must start with a comma. Empty fields
  // leave a vehicle without a price, which is itself one of the faults tested.
  return R"({"format": 1, "vehicles": [{"id": "A", "name": "A", "parts": [{"name": "Body"}],
    "figures": {"top_speed_kmh": 90, "zero_to_sixty_s": 9, "turning_radius_m": 9, "lateral_grip_g": 0.7})" +
         fields + "}]}";
}

// The object named `name` anywhere under a scene file's objects, or null.
const nlohmann::json* find_object(const nlohmann::json& objects, const std::string& name) {
  // Searches depth first and returns the first match. The pointer leads into the caller's
  // document, which has to outlive it.
  for (const auto& o : objects) {
    if (o.value("name", "") == name) {
      return &o;
    }
    if (const auto children = o.find("children"); children != o.end()) {
      if (const nlohmann::json* found = find_object(*children, name)) {
        return found;
      }
    }
  }
  return nullptr;
}

Vec3 vec3_of(const nlohmann::json& o, const char* key, const Vec3& fallback) {
  const auto v = o.find(key);
  return v != o.end() ? Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()) : fallback;
}

// The bin-lifting arm a truck drives with is the one the collection cut-scene swings
// (the cut-scene hides the truck's own and shows its rig's): the same pieces, placed,
// sized and painted alike.
TEST(VehicleCatalogueTest, theTrucksArmIsTheOneTheCutSceneAnimates) {
  const auto text = read_text_file(std::filesystem::path(TR_CONTENT_DIR) / "scenes/gameplay/level.json");
  ASSERT_TRUE(text.has_value());
  const nlohmann::json scene = nlohmann::json::parse(*text);
  const nlohmann::json* cabin = find_object(scene.at("objects"), "TrashCabin");
  ASSERT_NE(cabin, nullptr);
  // Searching below the cabin keeps an arm elsewhere in the scene from being taken.
  const nlohmann::json* rig_arm = find_object(cabin->at("children"), "Arm");
  ASSERT_NE(rig_arm, nullptr);
  std::vector<const nlohmann::json*> rig;
  for (const auto& piece : rig_arm->at("children")) {
    if (piece.value("name", "") != "Bin") {  // the container it lifts, not the arm
      rig.push_back(&piece);
    }
  }
  int trucks = 0;
  for (const CatalogueVehicle& v : game_catalogue().vehicles) {
    const auto arm = std::find_if(v.parts.begin(), v.parts.end(), [](const VehiclePart& p) { return p.name == "Arm"; });
    // Vehicles without an arm are passed over; the count checked at the end keeps the test from
    // passing with nothing compared.
    if (arm == v.parts.end()) {
      continue;
    }
    SCOPED_TRACE(v.id);
    ++trucks;
    ASSERT_EQ(arm->children.size(), rig.size());
    for (std::size_t i = 0; i < rig.size(); ++i) {
      const VehiclePart& mine = arm->children[i];
      const nlohmann::json& theirs = *rig[i];
      SCOPED_TRACE(mine.name);
      EXPECT_EQ(mine.name, theirs.value("name", ""));
      // Pieces are paired by position in their lists, so the order must match too. No tolerance is
      // given: both files have to hold the same numbers.
      EXPECT_EQ(glm::distance(mine.position, vec3_of(theirs, "position", Vec3(0.0F))), 0.0F);
      EXPECT_EQ(glm::distance(mine.rotation, vec3_of(theirs, "rotation", Vec3(0.0F))), 0.0F);
      EXPECT_EQ(glm::distance(mine.scale, vec3_of(theirs, "scale", Vec3(1.0F))), 0.0F);
      const nlohmann::json& fields = theirs.at("components").at(0).at("fields");
      EXPECT_EQ(static_cast<int>(mine.mesh), fields.value("mesh", -1));
      // The scene writes a material with the prefix "asset:", and the catalogue leaves it out.
      EXPECT_EQ("asset:" + mine.material, fields.value("material", ""));
    }
  }
  EXPECT_GE(trucks, 3);
}

// The first vehicle has to be free and open to buying, so a price of 10 and earning_only are both
// refused at its price. The unknown shape case repeats "parts" and relies on the later entry
// replacing the one from one_vehicle.
const BadCatalogue kBadCatalogues[] = {
    {"not JSON", "{", "test.json"},
    {"wrong format", R"({"format": 2, "vehicles": []})", "format"},
    {"no vehicles", R"({"format": 1, "vehicles": []})", "test.json.vehicles"},
    {"vehicle 0 costs", one_vehicle(R"(, "price": 10)"), "vehicles[0].price"},
    {"vehicle 0 earning only", one_vehicle(R"(, "price": 0, "earning_only": true)"), "vehicles[0].price"},
    {"missing price", one_vehicle(""), "vehicles[0].price: missing"},
    {"unknown base", one_vehicle(R"(, "price": 0, "tuning": {"base": "boat"})"), "tuning.base"},
    {"negative mass", one_vehicle(R"(, "price": 0, "tuning": {"mass": -5})"), "tuning.mass"},
    {"unknown drive", one_vehicle(R"(, "price": 0, "tuning": {"wheels": {"drive": "left"}})"), "wheels.drive"},
    {"rear ahead of front", one_vehicle(R"(, "price": 0, "tuning": {"wheels": {"front_z": -3, "rear_z": 2}})"),
     "tuning.wheels"},
    {"shift points out of order", one_vehicle(R"(, "price": 0, "tuning": {"engine": {"upshift_rpm": 900}})"),
     "tuning.engine"},
    {"unknown shape", one_vehicle(R"(, "price": 0, "parts": [{"name": "B", "shape": "cone"}])"), "parts[0].shape"},
};

class VehicleCatalogueBadFileTest : public ::testing::TestWithParam<BadCatalogue> {};

TEST_P(VehicleCatalogueBadFileTest, badFilesNameTheirFirstFault) {
  const BadCatalogue& c = GetParam();

  const VehicleCatalogueResult r = parse_vehicle_catalogue(c.text, "test.json");
  EXPECT_FALSE(r.catalogue.has_value());
  EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Files, VehicleCatalogueBadFileTest, ::testing::ValuesIn(kBadCatalogues), CaseNamer{});

TEST(VehicleCatalogueTest, tuningScalesTheSuspensionWithTheMass) {
  const VehicleCatalogueResult r = parse_vehicle_catalogue(
      one_vehicle(R"(, "price": 0, "tuning": {"mass": 16000, "wheels": {"drive": "all", "radius": 0.6}})"), "t");
  ASSERT_TRUE(r.catalogue) << r.error;
  const VehicleDescription& d = r.catalogue->vehicles[0].tuning;
  const VehicleDescription stock = VehicleDescription::truck();
  ASSERT_EQ(d.wheels.size(), 4U);
  // No base is named, so the stock truck is the starting point. The expected factor of 2 at a mass
  // of 16000 puts the stock mass at 8000, and the 0.1 rise of the wheel below matches a radius
  // grown from 0.5 to 0.6.
  EXPECT_FLOAT_EQ(d.wheels[0].stiffness, stock.wheels[0].stiffness * 2.0F);
  EXPECT_FLOAT_EQ(d.max_brake_force, stock.max_brake_force * 2.0F);
  EXPECT_FLOAT_EQ(d.wheels[0].position.y, stock.wheels[0].position.y + 0.1F);
  for (const WheelDescription& w : d.wheels) {
    EXPECT_TRUE(w.driven);
  }
  // Wheel 0 is a front wheel and wheel 3 a rear one: driving all four must leave steering in front
  // and the handbrake behind.
  EXPECT_TRUE(d.wheels[0].steered && !d.wheels[0].handbrake);
  EXPECT_TRUE(!d.wheels[3].steered && d.wheels[3].handbrake);
}

}  // namespace
}  // namespace tr::test
