/*
 * Works out a whole city from a CityLayout as plain data: pieces with materials and colliders,
 * lane and pavement waypoints, spawns, the route and the boundary walls. Planner::run fills one
 * plan stage by stage, and later stages use what earlier ones left behind: floor counts for the
 * buildings, lane middles for the cars, pavement loops for the people. Waypoints refer to each
 * other by index, so points may only be appended. All random choices come from one sequence, so an
 * added, removed or moved draw changes everything drawn after it.
 */
#include "world/CityPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>

namespace tr {

namespace {

constexpr float kSlabHeight = 0.15F;     // pavements and blocks stand this high over the road
// Three centimetres above the slab's top, so these flat planes do not share its height and flicker
// against it.
constexpr float kInnerSurface = 0.18F;   // lawns, paths and car parks on a block
constexpr float kMarkingHeight = 0.02F;  // paint on the road
// Longest stretch between neighbouring points of a straight lane; the actual gap is shortened to
// divide the stretch evenly.
constexpr float kMaxWaypointGap = 20.0F;
constexpr float kMaxWalkGap = 14.0F;
constexpr float kOuterGrass = 250.0F;
// Heights are spread over the classes by dividing by this minus one, so it must be at least 2.
constexpr int kBuildingClasses = 4;

// Uniform numbers from the generator's raw output, so a seed gives the same city with
// any standard library.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  // Shifting by 8 leaves 24 bits, which a float holds exactly, and dividing by 2^24 gives a
  // fraction from 0 up to but not including 1.
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng_() >> 8) / 16777216.0F; }
  // Returns 0 for an empty range, which avoids a division by zero, and then uses no random number.
  int below(int n) { return n > 0 ? static_cast<int>(rng_() % static_cast<std::uint32_t>(n)) : 0; }
  bool chance(float p) { return uniform(0.0F, 1.0F) < p; }

 private:
  std::mt19937 rng_;
};

// A unit step on the junction grid: di goes along X, dj along Z.
struct Dir {
  int di = 0;
  int dj = 0;
  [[nodiscard]] Vec3 v() const { return {static_cast<float>(di), 0.0F, static_cast<float>(dj)}; }
  // Right of the direction of travel (X east, Z north, Y up: facing north, east is right).
  [[nodiscard]] Vec3 right() const { return {static_cast<float>(dj), 0.0F, static_cast<float>(-di)}; }
  // North (0, 1) becomes east (1, 0); turned_left makes it west (-1, 0).
  [[nodiscard]] Dir turned_right() const { return {dj, -di}; }
  [[nodiscard]] Dir turned_left() const { return {-dj, di}; }
  friend bool operator==(const Dir&, const Dir&) = default;
};

// East, north, west, south. The position in this table is part of the segment keys, so starts_ and
// ends_ have to be filled and searched with the same order.
constexpr std::array<Dir, 4> kDirs{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// Degrees from +Z towards +X: north gives 0, east gives 90. The vector need not have unit length.
float yaw_of(const Vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

class Planner {
 public:
  // Keeps a reference to the layout, which must live until run() has returned.
  explicit Planner(const CityLayout& layout) : city_(layout), dice_(layout.seed) {}

  // The order matters: materials() sets the floor counts that block() builds with, block() lays
  // the pavement loops that spawn_people() picks from, and lanes() collects the points for
  // spawn_cars().
  CityPlan run() {
    plan_.speed_limit = city_.speed_limit;
    plan_.lane_width = city_.lane_width;
    plan_.half_extent = city_.half_extent();
    plan_.start_position = city_.start_position;
    plan_.start_heading = city_.start_heading;
    materials();
    ground();
    for (int r = 0; r < city_.rows; ++r) {
      for (int c = 0; c < city_.columns; ++c) {
        block(c, r);
      }
    }
    markings();
    lanes();
    spawn_cars();
    spawn_people();
    route();
    boundaries();
    edge();
    // A member is not moved implicitly on return, hence the explicit move. It empties the planner,
    // so run() is good for one call.
    return std::move(plan_);
  }

 private:
  void material(std::string name, Color color, CityTexture texture = CityTexture::None, int floors = 0) {
    plan_.materials.push_back(CityMaterial{std::move(name), color, texture, floors});
  }

  void materials() {
    material("Asphalt", {0.23F, 0.23F, 0.25F, 1.0F});
    material("Pavement", {0.56F, 0.55F, 0.53F, 1.0F});
    material("Grass", {0.32F, 0.52F, 0.24F, 1.0F});
    material("Lawn", {0.36F, 0.6F, 0.27F, 1.0F});
    material("Path", {0.76F, 0.68F, 0.52F, 1.0F});
    material("Water", {0.2F, 0.45F, 0.7F, 1.0F});
    material("Trunk", {0.4F, 0.27F, 0.16F, 1.0F});
    material("Leaves", {0.24F, 0.5F, 0.2F, 1.0F});
    material("Leaves Dark", {0.16F, 0.4F, 0.18F, 1.0F});
    material("Pole", {0.3F, 0.32F, 0.34F, 1.0F});
    material("Lamp", {1.0F, 0.95F, 0.7F, 1.0F});
    material("Roof", {0.3F, 0.29F, 0.3F, 1.0F});
    material("Roof Unit", {0.55F, 0.56F, 0.57F, 1.0F});
    material("Bench", {0.5F, 0.33F, 0.2F, 1.0F});
    material("White Paint", {0.92F, 0.92F, 0.9F, 1.0F});
    material("Centre Line", Color::white(), CityTexture::CentreLine);
    material("Centre Double Line", Color::white(), CityTexture::CentreDouble);
    material("Lane Line", Color::white(), CityTexture::LaneLine);
    material("Crosswalk", Color::white(), CityTexture::Crosswalk);
    material("Parking Bays", Color::white(), CityTexture::ParkingBays);
    material("Barrier", Color::white(), CityTexture::Barrier);
    const auto& b = city_.buildings;
    // Whole floors within the height range: 9 to 45 m at 3.2 m a floor gives 3 to 14. The small
    // tolerance keeps rounding from changing the count when a height is an exact multiple, and hi
    // is raised to lo when no whole count lies between them.
    const int lo = std::max(1, static_cast<int>(std::ceil(b.min_height / b.floor_height - 1e-4F)));
    const int hi = std::max(lo, static_cast<int>(std::floor(b.max_height / b.floor_height + 1e-4F)));
    for (int k = 0; k < kBuildingClasses; ++k) {
      // Spreads the classes evenly in integer arithmetic: 3 to 14 floors gives 3, 6, 10 and 14.
      floors_[static_cast<std::size_t>(k)] = lo + (hi - lo) * k / (kBuildingClasses - 1);
    }
    // Colours in the outer loop and classes in the inner one, because buildings() computes a
    // material's index as colour times kBuildingClasses plus class. Change both together.
    for (std::size_t c = 0; c < b.colors.size(); ++c) {
      for (int k = 0; k < kBuildingClasses; ++k) {
        const int floors = floors_[static_cast<std::size_t>(k)];
        material("Building " + std::to_string(c + 1) + " " + std::to_string(floors) + " floors", b.colors[c],
                 CityTexture::Windows, floors);
      }
    }
  }

  // Callers give the centre of the shape and its full size, which is why upright pieces are lifted
  // by half their height.
  void piece(const std::string& group, std::string name, PrimitiveMesh mesh, int mat, const Vec3& position,
             const Vec3& scale, float yaw = 0.0F, CityCollider collider = CityCollider::None, bool shadows = true) {
    plan_.pieces.push_back(CityPiece{group, std::move(name), mesh, mat, position, yaw, scale, collider, shadows});
  }

  void ground() {
    // One plane spans the whole city. The block slabs stand on it, and what shows between them is
    // the road.
    const Vec2 half = city_.half_extent();
    piece("Ground", "Roads", PrimitiveMesh::Plane, kAsphalt, Vec3(0.0F), Vec3(half.x * 2.0F, 1.0F, half.y * 2.0F), 0.0F,
          CityCollider::Ground, false);
    // Grass all round, in four strips that do not overlap the roads.
    const float g = kOuterGrass;
    // The north and south strips also cover the corners, so they are wider by the grass on both
    // sides; the east and west ones are only as long as the city.
    piece("Ground", "Grass North", PrimitiveMesh::Plane, kGrass, Vec3(0.0F, 0.0F, half.y + g * 0.5F),
          Vec3(half.x * 2.0F + 2.0F * g, 1.0F, g), 0.0F, CityCollider::Ground, false);
    piece("Ground", "Grass South", PrimitiveMesh::Plane, kGrass, Vec3(0.0F, 0.0F, -half.y - g * 0.5F),
          Vec3(half.x * 2.0F + 2.0F * g, 1.0F, g), 0.0F, CityCollider::Ground, false);
    piece("Ground", "Grass East", PrimitiveMesh::Plane, kGrass, Vec3(half.x + g * 0.5F, 0.0F, 0.0F),
          Vec3(g, 1.0F, half.y * 2.0F), 0.0F, CityCollider::Ground, false);
    piece("Ground", "Grass West", PrimitiveMesh::Plane, kGrass, Vec3(-half.x - g * 0.5F, 0.0F, 0.0F),
          Vec3(g, 1.0F, half.y * 2.0F), 0.0F, CityCollider::Ground, false);
  }

  // `at` is the foot of the trunk, and `size` scales trunk and crown alike.
  void tree(const std::string& group, const Vec3& at, float size) {
    const float trunk = 2.4F * size;
    piece(group, "Trunk", PrimitiveMesh::Cylinder, kTrunk, at + Vec3(0.0F, trunk * 0.5F, 0.0F),
          Vec3(0.35F * size, trunk, 0.35F * size), 0.0F, CityCollider::Post);
    // The crown is for looking at: nothing stops on leaves.
    const float crown = 3.2F * size;
    // The crown reaches down over the trunk: at size 1 the trunk ends at 2.4 m and the crown
    // begins at about 2.1 m, so no gap shows.
    piece(group, "Crown", PrimitiveMesh::Sphere, dice_.chance(0.5F) ? kLeaves : kLeavesDark,
          at + Vec3(0.0F, trunk + crown * 0.38F, 0.0F), Vec3(crown, crown * 0.95F, crown));
  }

  // `to_road` must be a unit vector, since it is multiplied by distances in metres.
  void street_light(const std::string& group, const Vec3& at, const Vec3& to_road) {
    constexpr float kHeight = 6.0F;
    piece(group, "Pole", PrimitiveMesh::Cylinder, kPole, at + Vec3(0.0F, kHeight * 0.5F, 0.0F),
          Vec3(0.18F, kHeight, 0.18F), 0.0F, CityCollider::Post);
    const float yaw = yaw_of(to_road);
    // The arm is 1.6 m long and centred 0.8 m out, so it starts at the pole's axis. The lamp's
    // top, at 5.85 m, meets the arm's underside.
    piece(group, "Arm", PrimitiveMesh::Box, kPole, at + Vec3(0.0F, kHeight - 0.1F, 0.0F) + to_road * 0.8F,
          Vec3(0.1F, 0.1F, 1.6F), yaw);
    piece(group, "Lamp", PrimitiveMesh::Box, kLamp, at + Vec3(0.0F, kHeight - 0.22F, 0.0F) + to_road * 1.5F,
          Vec3(0.45F, 0.14F, 0.7F), yaw, CityCollider::None, false);
  }

  // Trees and lights along the four kerbs of a block.
  void pavement(const std::string& group, const Vec3& centre) {
    const float half = city_.block_size * 0.5F;
    for (const Dir& d : kDirs) {
      const Vec3 out = d.v();  // from the block towards this kerb's road
      const Vec3 along = d.turned_left().v();
      const Vec3 kerb = centre + out * half;
      // For a 56 m block this is 22, so places along a kerb run from -22 to 22.
      const float usable = half - 6.0F;  // clear of the corners and their crossings
      if (city_.street_trees > 0.0F) {
        // Trees 14 m apart stand at -22, -8, 6 and 20. The tolerance keeps one that falls exactly
        // on the end from being lost to rounding.
        for (float s = -usable; s <= usable + 1e-3F; s += city_.street_trees) {
          tree(group, kerb - out * 0.9F + along * s + Vec3(0.0F, kSlabHeight, 0.0F), dice_.uniform(0.85F, 1.15F));
        }
      }
      if (city_.street_lights > 0.0F) {
        // Starting a quarter of the spacing in sets the lamps off from the trees: 28 m gives -15
        // and 13. With a very wide spacing the first place is already past the end and the kerb
        // gets no lamp; for a 56 m block that happens above 176 m.
        for (float s = -usable + city_.street_lights * 0.25F; s <= usable + 1e-3F; s += city_.street_lights) {
          street_light(group, kerb - out * 0.45F + along * s + Vec3(0.0F, kSlabHeight, 0.0F), out);
        }
      }
    }
  }

  void buildings(const std::string& group, const Vec3& centre, float inner) {
    const int n = city_.buildings.lots_per_side;
    const float lot = inner / static_cast<float>(n);
    const float fh = city_.buildings.floor_height;
    const auto colours = static_cast<int>(city_.buildings.colors.size());
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) {
        // Lot centres are spread evenly about the block's centre: an inner side of 49 m with three
        // lots puts them at about -16.3, 0 and 16.3.
        const Vec3 lot_centre = centre + Vec3((static_cast<float>(a) + 0.5F) * lot - inner * 0.5F, 0.0F,
                                              (static_cast<float>(b) + 0.5F) * lot - inner * 0.5F);
        // Lots that touch no edge of the ring stay open: the middle one of nine, four of sixteen,
        // none with one or two lots per side.
        if (n >= 3 && a > 0 && a < n - 1 && b > 0 && b < n - 1) {
          piece(group, "Courtyard", PrimitiveMesh::Plane, kLawn, lot_centre + Vec3(0.0F, kInnerSurface, 0.0F),
                Vec3(lot, 1.0F, lot), 0.0F, CityCollider::None, false);
          tree(group, lot_centre + Vec3(0.0F, kInnerSurface, 0.0F), 1.2F);
          continue;
        }
        const int k = dice_.below(kBuildingClasses);
        const int floors = floors_[static_cast<std::size_t>(k)];
        const float height = static_cast<float>(floors) * fh;
        const float width = lot - dice_.uniform(1.6F, 3.2F);
        const float depth = lot - dice_.uniform(1.6F, 3.2F);
        // The class k sets both the height and the material, so the floor count given to the
        // window texture agrees with the building's. The third colour in class 1 is 2 * 4 + 1 = 9
        // places after the first building material.
        const int mat = kFirstBuildingMaterial + dice_.below(colours) * kBuildingClasses + k;
        piece(group, "Building", PrimitiveMesh::Box, mat, lot_centre + Vec3(0.0F, kSlabHeight + height * 0.5F, 0.0F),
              Vec3(width, height, depth), 0.0F, CityCollider::Box);
        // The roof slab is 0.5 m thick and rests on the walls; the unit is 1.8 m tall and centred
        // 1.4 m up, so it stands on the slab's top.
        const float roof_y = kSlabHeight + height;
        piece(group, "Roof", PrimitiveMesh::Box, kRoof, lot_centre + Vec3(0.0F, roof_y + 0.25F, 0.0F),
              Vec3(width + 0.4F, 0.5F, depth + 0.4F));
        if (dice_.chance(0.45F)) {
          // The unit moves at most 0.2 of the width from the centre and is 0.3 wide, so it reaches
          // 0.35 and stays within the half width of 0.5.
          piece(
              group, "Roof Unit", PrimitiveMesh::Box, kRoofUnit,
              lot_centre + Vec3(dice_.uniform(-0.2F, 0.2F) * width, roof_y + 1.4F, dice_.uniform(-0.2F, 0.2F) * depth),
              Vec3(width * 0.3F, 1.8F, depth * 0.25F));
        }
      }
    }
  }

  void park(const std::string& group, const Vec3& centre, float inner) {
    const Vec3 surface = centre + Vec3(0.0F, kInnerSurface, 0.0F);
    piece(group, "Lawn", PrimitiveMesh::Plane, kLawn, surface, Vec3(inner, 1.0F, inner), 0.0F, CityCollider::None,
          false);
    constexpr float kPath = 3.0F;
    piece(group, "Path", PrimitiveMesh::Plane, kPath, surface + Vec3(0.0F, 0.01F, 0.0F), Vec3(kPath, 1.0F, inner), 0.0F,
          CityCollider::None, false);
    // Two millimetres higher than the first path, so the square where the two cross does not
    // flicker.
    piece(group, "Path", PrimitiveMesh::Plane, kPath, surface + Vec3(0.0F, 0.012F, 0.0F), Vec3(inner, 1.0F, kPath),
          0.0F, CityCollider::None, false);
    const Vec3 pond = surface + Vec3(inner * 0.25F, 0.0F, inner * 0.25F);
    piece(group, "Pond", PrimitiveMesh::Cylinder, kWater, pond + Vec3(0.0F, 0.03F, 0.0F),
          Vec3(inner * 0.3F, 0.06F, inner * 0.22F), 0.0F, CityCollider::None, false);
    // The first two benches stand beside the east-west path and lie along it, the other two beside
    // the north-south path.
    for (int i = 0; i < 4; ++i) {
      const float s = (i % 2 == 0 ? -1.0F : 1.0F) * inner * 0.3F;
      const Vec3 at = i < 2 ? Vec3(s, 0.0F, kPath) : Vec3(kPath, 0.0F, s);
      piece(group, "Bench", PrimitiveMesh::Box, kBench, surface + at + Vec3(0.0F, 0.25F, 0.0F),
            i < 2 ? Vec3(1.8F, 0.5F, 0.5F) : Vec3(0.5F, 0.5F, 1.8F));
    }
    // A number of tries, not of trees: 49 m gives 26, and a spot on a path or near the pond is
    // dropped without another try.
    const int trees = static_cast<int>(inner * inner / 90.0F);
    for (int t = 0; t < trees; ++t) {
      const float x = dice_.uniform(-0.45F, 0.45F) * inner;
      const float z = dice_.uniform(-0.45F, 0.45F) * inner;
      // The paths are 1.5 m wide to each side of their middle, so this keeps trunks at least
      // another 1.5 m away from them.
      const bool on_path = std::abs(x) < kPath || std::abs(z) < kPath;
      const bool in_pond =
          glm::length(Vec2((x - inner * 0.25F) / (inner * 0.2F), (z - inner * 0.25F) / (inner * 0.15F))) < 1.2F;
      // Trees keep well off the water: with an inner side of 49 m the pond reaches 7.35 m along X
      // from its centre, while the test excludes spots up to 11.76 m.
      if (!on_path && !in_pond) {
        tree(group, surface + Vec3(x, 0.0F, z), dice_.uniform(0.9F, 1.5F));
      }
    }
  }

  void block(int c, int r) {
    const std::string group = "Block " + std::to_string(c) + " " + std::to_string(r);
    const Vec3 centre = city_.block_center(c, r);
    const float side = city_.block_size;
    // This slab is the collider for the whole block; the lawns, paths and car parks laid on it
    // have none.
    piece(group, "Pavement", PrimitiveMesh::Box, kPavement, centre + Vec3(0.0F, kSlabHeight * 0.5F, 0.0F),
          Vec3(side, kSlabHeight, side), 0.0F, CityCollider::Box, false);
    const float inner = side - 2.0F * city_.sidewalk_width;
    switch (city_.block(c, r)) {
      case BlockKind::Buildings:
        buildings(group, centre, inner);
        break;
      case BlockKind::Park:
        park(group, centre, inner);
        break;
      case BlockKind::Parking:
        piece(group, "Car Park", PrimitiveMesh::Plane, kParkingBays, centre + Vec3(0.0F, kInnerSurface, 0.0F),
              Vec3(inner, 1.0F, inner), 0.0F, CityCollider::None, false);
        break;
      case BlockKind::Empty:
        piece(group, "Lot", PrimitiveMesh::Plane, kLawn, centre + Vec3(0.0F, kInnerSurface, 0.0F),
              Vec3(inner, 1.0F, inner), 0.0F, CityCollider::None, false);
        break;
    }
    // Every kind of block gets kerb trees, lamps and a walking loop, the empty ones included.
    pavement(group, centre);
    walk(centre);
  }

  // A pavement loop round the block, anticlockwise seen from above.
  void walk(const Vec3& centre) {
    // With a 3.5 m pavement the loop runs 2.17 m in from the kerb, on the block's side of the
    // trees at 0.9 m and the lamps at 0.45 m.
    const float half = city_.block_size * 0.5F - city_.sidewalk_width * 0.62F;
    const std::array<Vec3, 4> corners{centre + Vec3(half, kSlabHeight, -half), centre + Vec3(half, kSlabHeight, half),
                                      centre + Vec3(-half, kSlabHeight, half),
                                      centre + Vec3(-half, kSlabHeight, -half)};
    // All the loops share one list, so the links below have to start from this offset.
    const int first = static_cast<int>(plan_.walks.size());
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const Vec3& a = corners[k];
      const Vec3& b = corners[(k + 1) % corners.size()];
      const int steps = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / kMaxWalkGap)));
      // Stops short of b, which is added as the first point of the next side, so no corner appears
      // twice. A side of 51.66 m is cut into four steps, giving 16 points per loop.
      for (int s = 0; s < steps; ++s) {
        plan_.walks.push_back(CityWaypoint{glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)), {}});
      }
    }
    const int count = static_cast<int>(plan_.walks.size()) - first;
    for (int k = 0; k < count; ++k) {
      // The modulo closes the loop: with first = 16 and 16 points, point 31 leads back to 16.
      plan_.walks[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)].next = {first + (k + 1) % count};
    }
  }

  // True when the neighbouring junction lies in the grid; at i = columns there is no road east.
  // The starting junction itself is taken to be valid.
  [[nodiscard]] bool has_road(int i, int j, const Dir& d) const {
    const int ti = i + d.di;
    const int tj = j + d.dj;
    return ti >= 0 && ti <= city_.columns && tj >= 0 && tj <= city_.rows;
  }

  void markings() {
    const float h = city_.road_width * 0.5F;
    const float length = city_.block_size;
    const int lanes = city_.lanes_per_direction;
    for (int j = 0; j <= city_.rows; ++j) {
      for (int i = 0; i <= city_.columns; ++i) {
        const Vec3 junction = city_.junction(i, j);
        // Each road segment once, from its west or south junction.
        for (const Dir& d : {Dir{1, 0}, Dir{0, 1}}) {
          if (!has_road(i, j, d)) {
            continue;
          }
          // Half a pitch from the junction is the middle of the segment, and a marking as long as
          // a block ends where the junction squares begin.
          const Vec3 mid = junction + d.v() * (city_.pitch() * 0.5F) + Vec3(0.0F, kMarkingHeight, 0.0F);
          const float yaw = yaw_of(d.v());
          if (lanes == 1) {
            piece("Roads", "Centre Line", PrimitiveMesh::Plane, kCentreLine, mid, Vec3(0.3F, 1.0F, length), yaw,
                  CityCollider::None, false);
          } else {
            piece("Roads", "Centre Line", PrimitiveMesh::Plane, kCentreDouble, mid, Vec3(0.5F, 1.0F, length), yaw,
                  CityCollider::None, false);
            // Starts at 1 because the line at 0 is the centre line. Two lanes of 3.5 m get one
            // line on each side, 3.5 m from the middle.
            for (int k = 1; k < lanes; ++k) {
              for (const float side : {-1.0F, 1.0F}) {
                piece("Roads", "Lane Line", PrimitiveMesh::Plane, kLaneLine,
                      mid + d.right() * (side * static_cast<float>(k) * city_.lane_width), Vec3(0.2F, 1.0F, length),
                      yaw, CityCollider::None, false);
              }
            }
          }
        }
        // Crossings on every arm of the junction, with the stop line of the lanes that
        // come in there.
        for (const Dir& d : kDirs) {
          if (!has_road(i, j, d)) {
            continue;
          }
          const Vec3 out = d.v();
          const float yaw = yaw_of(out);
          piece("Roads", "Crosswalk", PrimitiveMesh::Plane, kCrosswalk,
                junction + out * (h + 1.9F) + Vec3(0.0F, kMarkingHeight, 0.0F),
                Vec3(city_.road_width - 1.0F, 1.0F, 3.0F), yaw, CityCollider::None, false);
          // Traffic coming in along this arm drives towards -out; its right is out's left.
          const Vec3 incoming_side = d.turned_left().v();
          const float half_road = static_cast<float>(lanes) * city_.lane_width;
          piece("Roads", "Stop Line", PrimitiveMesh::Plane, kWhitePaint,
                junction + out * (h + 3.8F) + incoming_side * (half_road * 0.5F) + Vec3(0.0F, kMarkingHeight, 0.0F),
                Vec3(half_road, 1.0F, 0.4F), yaw, CityCollider::None, false);
        }
      }
    }
  }

  // Hands back an index, not a reference, because adding points may move the whole list in memory.
  int lane_point(const Vec3& at) {
    plan_.lanes.push_back(CityWaypoint{at, {}});
    return static_cast<int>(plan_.lanes.size()) - 1;
  }

  // Lane 0 lies next to the centre line: with 3.5 m lanes the offsets are 1.75 m, 5.25 m and so
  // on.
  [[nodiscard]] float lane_offset(int k) const { return (static_cast<float>(k) + 0.5F) * city_.lane_width; }

  // Segment key: the junction it leaves, its direction and the lane.
  using SegmentKey = std::tuple<int, int, int, int>;  // i, j, direction index, lane

  // Lays the straight segments first and joins them inside the junctions afterwards, since a turn
  // can only be linked once the segment it leads into exists.
  void lanes() {
    const float h = city_.road_width * 0.5F;
    const float length = city_.block_size;
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kMaxWaypointGap)));
    for (int j = 0; j <= city_.rows; ++j) {
      for (int i = 0; i <= city_.columns; ++i) {
        for (std::size_t di = 0; di < kDirs.size(); ++di) {
          const Dir& d = kDirs[di];
          if (!has_road(i, j, d)) {
            continue;
          }
          // Index of each lane's first point. The points of a lane are added one after another, so
          // an offset from here reaches the others.
          std::vector<int> firsts;
          for (int k = 0; k < city_.lanes_per_direction; ++k) {
            const Vec3 base = city_.junction(i, j) + d.right() * lane_offset(k);
            int previous = -1;
            firsts.push_back(static_cast<int>(plan_.lanes.size()));
            // Runs to steps inclusive, from the edge of one junction square to the edge of the
            // next: 56 m makes three steps and four points.
            for (int s = 0; s <= steps; ++s) {
              const int w = lane_point(base + d.v() * (h + length * static_cast<float>(s) / static_cast<float>(steps)));
              if (previous >= 0) {
                // This link to the same lane is added before the lane-change link, so next.front()
                // keeps a car in its lane; spawn_cars() relies on that.
                plan_.lanes[static_cast<std::size_t>(previous)].next.push_back(w);
              } else {
                starts_[{i, j, static_cast<int>(di), k}] = w;
              }
              previous = w;
            }
            // The segment ends at the next junction; keyed by that junction and the
            // direction of travel into it.
            ends_[{i + d.di, j + d.dj, static_cast<int>(di), k}] = previous;
            // Counts back from the last point: with four points this is the second one. It is
            // never the last, so a car placed there has a point ahead of it.
            middles_.push_back(previous - (steps + 1) / 2);
          }
          // Halfway along, a car may change to the next lane over, so every lane of
          // the road reaches every turn.
          const int change = std::max(0, steps / 2 - 1);
          // Links neighbouring lanes diagonally both ways, each to the other's following point.
          // With three steps, point 0 of one lane leads to point 1 of the other. That following
          // point exists even when a segment has a single step.
          for (int k = 0; k + 1 < city_.lanes_per_direction; ++k) {
            const int a = firsts[static_cast<std::size_t>(k)] + change;
            const int b = firsts[static_cast<std::size_t>(k) + 1] + change;
            plan_.lanes[static_cast<std::size_t>(a)].next.push_back(b + 1);
            plan_.lanes[static_cast<std::size_t>(b)].next.push_back(a + 1);
          }
        }
      }
    }
    // Turns and straight crossings inside every junction.
    const int lanes = city_.lanes_per_direction;
    for (int j = 0; j <= city_.rows; ++j) {
      for (int i = 0; i <= city_.columns; ++i) {
        for (std::size_t din = 0; din < kDirs.size(); ++din) {
          const Dir& in = kDirs[din];
          for (int k = 0; k < lanes; ++k) {
            // No entry means that no road arrives in this direction, as happens along the city's
            // edge.
            const auto end = ends_.find({i, j, static_cast<int>(din), k});
            if (end == ends_.end()) {
              continue;
            }
            bool linked = false;
            // The second pass runs only if the first found no way on, and there each exit keeps
            // the lane number the car came in with.
            for (int pass = 0; pass < 2 && !linked; ++pass) {
              for (std::size_t dout = 0; dout < kDirs.size(); ++dout) {
                const Dir& out = kDirs[dout];
                if (out.di == -in.di && out.dj == -in.dj) {
                  continue;  // no U-turns
                }
                const bool straight = out == in;
                const bool right = out == in.turned_right();
                // The first pass keeps to the lane rules; a lane they leave with no way
                // on (an inner lane at a corner) may take any turn from the second.
                int target = k;
                if (pass == 0 && !straight) {
                  const int from = right ? 0 : lanes - 1;
                  if (k != from) {
                    continue;
                  }
                  target = from;
                }
                // No entry here means that no road leaves that way, so the turn is left out.
                const auto start = starts_.find({i, j, static_cast<int>(dout), target});
                if (start == starts_.end()) {
                  continue;
                }
                // link() adds waypoints but leaves both maps alone, so the iterators stay valid.
                link(end->second, start->second, in, straight, right);
                linked = true;
              }
            }
          }
        }
      }
    }
  }

  void link(int from, int to, const Dir& in, bool straight, bool right) {
    // Both positions are copied, because lane_point() below may move the list and leave a
    // reference dangling.
    const Vec3 p = plan_.lanes[static_cast<std::size_t>(from)].position;
    const Vec3 q = plan_.lanes[static_cast<std::size_t>(to)].position;
    // Going straight on needs no point inside the junction; the two segment ends are joined
    // directly.
    if (straight) {
      plan_.lanes[static_cast<std::size_t>(from)].next.push_back(to);
      return;
    }
    // A quadratic curve through the corner where the two lane lines cross.
    const Vec3 corner = p + in.v() * glm::dot(q - p, in.v());
    // A left turn is longer and gets two points, a right turn one. Arriving northward at (1.75,
    // -6) and leaving east from (6, -1.75), the corner is (1.75, -1.75) and t = 0.5 gives (2.81,
    // -2.81).
    const std::vector<float> ts = right ? std::vector<float>{0.5F} : std::vector<float>{1.0F / 3.0F, 2.0F / 3.0F};
    int previous = from;
    for (const float t : ts) {
      const Vec3 at = (1.0F - t) * (1.0F - t) * p + 2.0F * t * (1.0F - t) * corner + t * t * q;
      const int w = lane_point(at);
      plan_.lanes[static_cast<std::size_t>(previous)].next.push_back(w);
      previous = w;
    }
    // Closes the chain; without it the turn would end inside the junction.
    plan_.lanes[static_cast<std::size_t>(previous)].next.push_back(to);
  }

  void spawn_cars() {
    std::vector<int> candidates = middles_;
    // A Fisher-Yates shuffle on the planner's own dice, since the result of std::shuffle may
    // differ between standard libraries.
    for (std::size_t k = candidates.size(); k > 1; --k) {
      std::swap(candidates[k - 1], candidates[static_cast<std::size_t>(dice_.below(static_cast<int>(k)))]);
    }
    // Each lane segment offers one candidate, so it gets at most one car, and a small city may end
    // up with fewer cars than asked for.
    for (const int w : candidates) {
      if (static_cast<int>(plan_.cars.size()) >= city_.traffic_cars) {
        break;
      }
      const CityWaypoint& point = plan_.lanes[static_cast<std::size_t>(w)];
      // Keeps traffic at least 30 m from the player's start.
      if (point.next.empty() || glm::distance(point.position, city_.start_position) < 30.0F) {
        continue;
      }
      const int next = point.next.front();
      const Vec3 ahead = plan_.lanes[static_cast<std::size_t>(next)].position - point.position;
      // The car starts at this point, raised by 0.6 m and turned towards the next one, which is
      // also the index it is given to drive to.
      plan_.cars.push_back(CitySpawn{next, point.position + Vec3(0.0F, 0.6F, 0.0F), yaw_of(ahead)});
    }
  }

  void spawn_people() {
    std::vector<int> candidates(plan_.walks.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      candidates[k] = static_cast<int>(k);
    }
    // The same shuffle as for the cars; it continues the one random sequence.
    for (std::size_t k = candidates.size(); k > 1; --k) {
      std::swap(candidates[k - 1], candidates[static_cast<std::size_t>(dice_.below(static_cast<int>(k)))]);
    }
    for (const int w : candidates) {
      if (static_cast<int>(plan_.people.size()) >= city_.pedestrians) {
        break;
      }
      const CityWaypoint& point = plan_.walks[static_cast<std::size_t>(w)];
      // People start at least 6 m apart. When the points run out, fewer are placed than the layout
      // asks for.
      const bool crowded = std::any_of(plan_.people.begin(), plan_.people.end(), [&](const CitySpawn& s) {
        return glm::distance(s.position, point.position) < 6.0F;
      });
      if (crowded || point.next.empty()) {
        continue;
      }
      const int next = point.next.front();
      const Vec3 ahead = plan_.walks[static_cast<std::size_t>(next)].position - point.position;
      plan_.people.push_back(CitySpawn{next, point.position, yaw_of(ahead)});
    }
  }

  void route() {
    const auto& r = city_.route;
    const std::size_t n = r.size();
    // A layout without a route leaves the plan's route empty; the file reader accepts no list of
    // one to three junctions.
    if (n < 4) {
      return;
    }
    auto direction = [&](std::size_t k) {
      const auto& a = r[k % n];
      const auto& b = r[(k + 1) % n];
      return Dir{(b.first > a.first) - (b.first < a.first), (b.second > a.second) - (b.second < a.second)};
    };
    const float o = lane_offset(0);
    for (std::size_t k = 0; k < n; ++k) {
      // Adding n before subtracting keeps the unsigned index from wrapping at k = 0, where the leg
      // before is the last one.
      const Dir before = direction(k + n - 1);
      const Dir after = direction(k);
      const Vec3 junction = city_.junction(r[k].first, r[k].second);
      // Where the right lanes of the two legs cross (the same lane when going straight on).
      const Vec3 corner =
          before == after ? junction + after.right() * o : junction + before.right() * o + after.right() * o;
      // Arriving east and leaving north with an offset of 1.75 gives the junction plus (1.75,
      // -1.75), which lies on both lanes. Straight on, the offset is added once; adding it twice
      // would give 3.5 and leave the lane.
      plan_.route.push_back(corner);
    }
  }

  void boundaries() {
    const Vec2 half = city_.half_extent();
    constexpr float kThick = 2.0F;
    constexpr float kTall = 8.0F;
    // Half the thickness outwards puts the wall's inner face exactly on the city's edge.
    const float x = half.x + kThick * 0.5F;
    const float z = half.y + kThick * 0.5F;
    auto wall = [&](const char* name, const Vec3& at, const Vec3& size) {
      plan_.boundaries.push_back(CityPiece{"Boundaries", name, PrimitiveMesh::Box, 0,
                                           at + Vec3(0.0F, kTall * 0.5F, 0.0F), 0.0F, size, CityCollider::Box, false});
    };
    // Each wall reaches the outer faces of the two it meets, so the corners are closed: with a
    // half extent of 176 it is 356 m long and ends at 178 on both sides.
    wall("North", Vec3(0.0F, 0.0F, z), Vec3(2.0F * x + kThick, kTall, kThick));
    wall("South", Vec3(0.0F, 0.0F, -z), Vec3(2.0F * x + kThick, kTall, kThick));
    wall("East", Vec3(x, 0.0F, 0.0F), Vec3(kThick, kTall, 2.0F * z + kThick));
    wall("West", Vec3(-x, 0.0F, 0.0F), Vec3(kThick, kTall, 2.0F * z + kThick));
  }

  // The guard rail along the city's edge, where the invisible walls stop a vehicle:
  // striped boards on posts, the boards' faces on the walls' inner face, so what stops
  // the truck is what it is seen to touch.
  void edge() {
    const Vec2 half = city_.half_extent();
    constexpr float kBoard = 8.0F;  // the stripe texture's length
    constexpr float kBoardThick = 0.12F;
    const struct {
      Vec3 start;  // a corner
      Vec3 along;  // unit, to the next corner
      Vec3 out;    // unit, away from the city
      float length;
    } sides[] = {
        {Vec3(-half.x, 0.0F, half.y), Vec3(1.0F, 0.0F, 0.0F), Vec3(0.0F, 0.0F, 1.0F), half.x * 2.0F},
        {Vec3(half.x, 0.0F, -half.y), Vec3(-1.0F, 0.0F, 0.0F), Vec3(0.0F, 0.0F, -1.0F), half.x * 2.0F},
        {Vec3(half.x, 0.0F, half.y), Vec3(0.0F, 0.0F, -1.0F), Vec3(1.0F, 0.0F, 0.0F), half.y * 2.0F},
        {Vec3(-half.x, 0.0F, -half.y), Vec3(0.0F, 0.0F, 1.0F), Vec3(-1.0F, 0.0F, 0.0F), half.y * 2.0F},
    };
    // The sides follow one another clockwise, so each corner gets its post from the side that
    // starts there.
    for (const auto& side : sides) {
      // Rounding up and then dividing makes the boards fill the side exactly, each at most 8 m
      // long: 284 m takes 36 boards of about 7.9 m.
      const int boards = std::max(1, static_cast<int>(std::ceil(side.length / kBoard)));
      const float each = side.length / static_cast<float>(boards);
      const float yaw = yaw_of(side.along);
      for (int k = 0; k < boards; ++k) {
        const Vec3 middle = side.start + side.along * (each * (static_cast<float>(k) + 0.5F));
        piece("Edge", "Rail", PrimitiveMesh::Box, kBarrier, middle + side.out * (kBoardThick * 0.5F) + Vec3(0, 0.8F, 0),
              Vec3(kBoardThick, 0.5F, each), yaw, CityCollider::None, false);
        // Set 0.3 m outwards, so the posts stand behind the boards. Rails and posts have no
        // collider of their own.
        piece("Edge", "Rail Post", PrimitiveMesh::Box, kPole,
              side.start + side.along * (each * static_cast<float>(k)) + side.out * 0.3F + Vec3(0, 0.55F, 0),
              Vec3(0.15F, 1.1F, 0.15F), yaw, CityCollider::None, false);
      }
    }
  }

  const CityLayout& city_;
  Dice dice_;
  CityPlan plan_;
  // Floor count of each height class, set by materials() and read by buildings().
  std::array<int, kBuildingClasses> floors_{};
  // Index of a segment's first point in plan_.lanes, by the junction it leaves.
  std::map<SegmentKey, int> starts_;
  // Index of a segment's last point, by the junction it arrives at and the direction of travel, so
  // incoming lanes can be looked up from the junction.
  std::map<SegmentKey, int> ends_;
  std::vector<int> middles_;
};

}  // namespace

// A new planner for each call, so nothing carries over from one city to the next.
CityPlan plan_city(const CityLayout& layout) { return Planner(layout).run(); }

}  // namespace tr
