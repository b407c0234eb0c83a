/*
 * Reads the vehicle catalogue from JSON into checked descriptions, and turns those into comparison
 * bars and scene objects. Each reader takes a JSON object and the path of that object, so the
 * first bad value throws a fault naming its exact place; parse_vehicle_catalogue catches it and
 * returns an error instead of a partly read catalogue. Tuning starts from a stock truck or car and
 * replaces only what the file gives. The order of the four wheels set there is the order
 * add_vehicle_look relies on when it names them.
 */
#include "world/VehicleCatalogue.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TextFile.h"
#include "platform/render/Material.h"

namespace tr {

namespace {

using nlohmann::json;

// A fault in the file, with the path of the value that has it.
struct CatalogueFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Does not return, so the readers can use a value straight after its check, and read_shape can end
// on a call to this.
[[noreturn]] void fault(const std::string& where, const std::string& what) {
  throw CatalogueFault(where + ": " + what);
}

// The pointer leads into the parsed document and is valid only while that lives. A key written as
// null is found, not absent, so it fails the readers' type checks instead of taking the default.
const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

// A number within [lo, hi]; the default when the key is absent and not required.
float number(const json& object, const std::string& where, const char* key, float lo, float hi,
             std::optional<float> fallback) {
  const json* v = member(object, key);
  if (v == nullptr) {
    if (!fallback) {
      fault(where + "." + key, "missing");
    }
    // The fallback is returned without a range check; the limits apply only to values from the
    // file.
    return *fallback;
  }
  // Compared as double before narrowing to float, so a huge number is refused here rather than
  // overflowing in the conversion.
  if (!v->is_number() || !(v->get<double>() >= lo && v->get<double>() <= hi)) {
    fault(where + "." + key, "must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v->get<float>();
}

// Follows the same rule as number(): no fallback means the key is required. Each component may run
// from -1000 to 1000.
Vec3 vec3(const json& object, const std::string& where, const char* key, std::optional<Vec3> fallback) {
  const json* v = member(object, key);
  if (v == nullptr) {
    if (!fallback) {
      fault(where + "." + key, "missing");
    }
    return *fallback;
  }
  if (!v->is_array() || v->size() != 3 || !std::all_of(v->begin(), v->end(), [](const json& c) {
        return c.is_number() && std::abs(c.get<double>()) <= 1000.0;
      })) {
    fault(where + "." + key, "must be [x, y, z] within 1000");
  }
  return Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
}

std::string text(const json& object, const std::string& where, const char* key, std::optional<std::string> fallback) {
  const json* v = member(object, key);
  if (v == nullptr) {
    if (!fallback) {
      fault(where + "." + key, "missing");
    }
    return *fallback;
  }
  // An empty text is refused too, so read_parts can use "" to mean that no material was given.
  if (!v->is_string() || v->get<std::string>().empty()) {
    fault(where + "." + key, "must be a text");
  }
  return v->get<std::string>();
}

// An absent section comes back as an empty object, so every optional value in it takes its default
// and every required one is reported as missing. The object is static because a reference to it is
// returned.
const json& object_at(const json& parent, const std::string& where, const char* key) {
  static const json empty = json::object();
  const json* v = member(parent, key);
  if (v == nullptr) {
    return empty;
  }
  if (!v->is_object()) {
    fault(where + "." + key, "must be an object");
  }
  return *v;
}

// Builds the full description by laying the file's values over a stock vehicle. Each default is
// the value already in `d`, so the order of the steps decides which default a key gets.
VehicleDescription read_tuning(const json& t, const std::string& where) {
  const std::string base = text(t, where, "base", "truck");
  if (base != "truck" && base != "car") {
    fault(where + ".base", "must be \"truck\" or \"car\"");
  }
  VehicleDescription d = base == "car" ? VehicleDescription::car() : VehicleDescription::truck();
  const auto stock_mass = static_cast<float>(d.mass);
  const float mass = number(t, where, "mass", 200.0F, 60000.0F, stock_mass);
  // Springs and dampers scale with the weight they carry, so every vehicle sits on its
  // suspension as the stock one does; so do the brakes and the standstill hold.
  const float load = mass / stock_mass;
  // A vehicle of twice the stock mass has load 2 and gets twice the stock brake, handbrake, hold
  // and anti-roll values. This must come before brake_force and anti_roll_stiffness are read
  // below: the scaled values are their defaults, while values from the file are taken as they are,
  // unscaled.
  d.mass = mass;
  d.max_brake_force *= load;
  d.handbrake_force *= load;
  d.standstill_hold_force *= load;
  d.anti_roll_stiffness *= load;

  const std::string cw = where + ".chassis";
  const json& chassis = object_at(t, where, "chassis");
  d.chassis_half_extents = vec3(chassis, cw, "half_extents", d.chassis_half_extents);
  d.chassis_center = vec3(chassis, cw, "center", d.chassis_center);
  d.center_of_mass = vec3(chassis, cw, "center_of_mass", d.center_of_mass);

  const std::string ew = where + ".engine";
  const json& engine = object_at(t, where, "engine");
  EngineDescription& e = d.engine;
  e.max_torque = number(engine, ew, "max_torque", 50.0F, 10000.0F, e.max_torque);
  e.max_power = number(engine, ew, "max_power", 10000.0F, 2000000.0F, e.max_power);
  // The file gives km/h and the description holds m/s: 90 becomes 25. The default is converted to
  // km/h for the call and back again after it.
  e.top_speed = number(engine, ew, "top_speed_kmh", 20.0F, 400.0F, e.top_speed * 3.6F) / 3.6F;
  e.final_drive = number(engine, ew, "final_drive", 0.5F, 20.0F, e.final_drive);
  e.idle_rpm = number(engine, ew, "idle_rpm", 300.0F, 3000.0F, e.idle_rpm);
  e.redline_rpm = number(engine, ew, "redline_rpm", 1000.0F, 12000.0F, e.redline_rpm);
  e.upshift_rpm = number(engine, ew, "upshift_rpm", 500.0F, 12000.0F, e.upshift_rpm);
  e.downshift_rpm = number(engine, ew, "downshift_rpm", 300.0F, 12000.0F, e.downshift_rpm);
  // Checked on the merged values, so a file that gives only redline_rpm can still fail against the
  // stock upshift_rpm.
  if (!(e.idle_rpm < e.downshift_rpm && e.downshift_rpm < e.upshift_rpm && e.upshift_rpm < e.redline_rpm)) {
    fault(ew, "needs idle_rpm < downshift_rpm < upshift_rpm < redline_rpm");
  }
  // A given list replaces the stock ratios as a whole; it is not merged gear by gear.
  if (const json* gears = member(engine, "gear_ratios")) {
    if (!gears->is_array() || gears->empty() || gears->size() > 8 ||
        !std::all_of(gears->begin(), gears->end(),
                     [](const json& g) { return g.is_number() && g.get<double>() > 0.1; })) {
      fault(ew + ".gear_ratios", "must be 1 to 8 ratios above 0.1");
    }
    e.gear_ratios = gears->get<std::vector<float>>();
  }

  d.max_brake_force = number(t, where, "brake_force", 500.0F, 500000.0F, d.max_brake_force);
  // Angles are degrees in the file and radians in the description: 30 becomes about 0.52.
  d.max_steer_angle = glm::radians(number(t, where, "steer_angle_deg", 5.0F, 60.0F, glm::degrees(d.max_steer_angle)));
  d.high_speed_steer_angle =
      glm::radians(number(t, where, "high_speed_steer_angle_deg", 1.0F, 60.0F, glm::degrees(d.high_speed_steer_angle)));
  d.drag_area = number(t, where, "drag_area", 0.1F, 30.0F, d.drag_area);
  d.anti_roll_stiffness = number(t, where, "anti_roll_stiffness", 0.0F, 2000000.0F, d.anti_roll_stiffness);

  const std::string ww = where + ".wheels";
  const json& wheels = object_at(t, where, "wheels");
  // The front wheel is copied, but stock_rear refers into d.wheels and must not be used once the
  // list is cleared below. All new wheels start from the front one; the rear one supplies only its
  // default z and whether it is driven.
  const WheelDescription stock = d.wheels.front();
  const WheelDescription& stock_rear = d.wheels.back();
  WheelDescription w = stock;
  w.radius = number(wheels, ww, "radius", 0.15F, 1.5F, stock.radius);
  w.friction = number(wheels, ww, "friction", 0.3F, 3.0F, stock.friction);
  w.stiffness *= load;
  w.damping_compression *= load;
  w.damping_relaxation *= load;
  w.max_suspension_force *= load;
  // The full distance between left and right wheels: a track of 2 puts them at x -1 and 1.
  const float track = number(wheels, ww, "track", 0.8F, 4.0F, std::abs(stock.position.x) * 2.0F);
  const float front_z = number(wheels, ww, "front_z", -20.0F, 20.0F, stock.position.z);
  const float rear_z = number(wheels, ww, "rear_z", -20.0F, 20.0F, stock_rear.position.z);
  // Also checked after merging, since one given axle position may conflict with the other's
  // default.
  if (!(front_z > rear_z)) {
    fault(ww, "front_z must lie ahead of rear_z");
  }
  // By default a bigger wheel is mounted higher by what it grows, so the chassis
  // stands as high over its wheel tops as the stock one.
  const float mount = number(wheels, ww, "mount_height", 0.1F, 3.0F, stock.position.y + (w.radius - stock.radius));
  const char* stock_drive = stock.driven && stock_rear.driven ? "all" : stock.driven ? "front" : "rear";
  const std::string drive = text(wheels, ww, "drive", stock_drive);
  if (drive != "rear" && drive != "front" && drive != "all") {
    fault(ww + ".drive", "must be \"rear\", \"front\" or \"all\"");
  }
  d.wheels.clear();
  // Gives front left, front right, rear left, rear right, with left at negative x.
  // add_vehicle_look names wheels by this index, so the two orders must change together.
  for (const bool front : {true, false}) {
    for (const float side : {-1.0F, 1.0F}) {
      WheelDescription wheel = w;
      wheel.position = {side * track * 0.5F, mount, front ? front_z : rear_z};
      wheel.steered = front;
      wheel.handbrake = !front;
      // For "rear" the inner test is false, which equals `front` only on the rear wheels; for
      // "front" it is true and matches only the front ones.
      wheel.driven = drive == "all" || (drive == "front") == front;
      d.wheels.push_back(wheel);
    }
  }
  return d;
}

PrimitiveMesh read_shape(const json& part, const std::string& where) {
  const std::string shape = text(part, where, "shape", "box");
  const std::pair<const char*, PrimitiveMesh> shapes[] = {{"box", PrimitiveMesh::Box},
                                                          {"cylinder", PrimitiveMesh::Cylinder},
                                                          {"sphere", PrimitiveMesh::Sphere},
                                                          {"wedge", PrimitiveMesh::Wedge}};
  for (const auto& [name, mesh] : shapes) {
    if (shape == name) {
      return mesh;
    }
  }
  fault(where + ".shape", "must be box, cylinder, sphere or wedge");
}

// Reads a tree of parts by calling itself for each part's children; a part without "parts" ends
// the branch. The vehicle's own list has depth 0, so lists at depths 1 to 3 may lie below it and
// one at depth 4 is a fault, which also bounds the recursion.
std::vector<VehiclePart> read_parts(const json& holder, const std::string& where, int depth) {
  std::vector<VehiclePart> parts;
  const json* list = member(holder, "parts");
  if (list == nullptr) {
    return parts;
  }
  if (!list->is_array() || depth > 3) {
    fault(where + ".parts", "must be a list (nested at most three deep)");
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& p = (*list)[i];
    const std::string pw = where + ".parts[" + std::to_string(i) + "]";
    if (!p.is_object()) {
      fault(pw, "must be an object");
    }
    VehiclePart part;
    part.name = text(p, pw, "name", std::nullopt);
    part.mesh = read_shape(p, pw);
    // A part may leave out its material: add_part then makes a bare object that only groups its
    // children.
    part.material = member(p, "material") != nullptr ? text(p, pw, "material", std::nullopt) : "";
    part.position = vec3(p, pw, "position", Vec3(0.0F));
    part.rotation = vec3(p, pw, "rotation", Vec3(0.0F));
    part.scale = vec3(p, pw, "scale", Vec3(1.0F));
    part.children = read_parts(p, pw, depth + 1);
    parts.push_back(std::move(part));
  }
  return parts;
}

// Reads one catalogue entry. The id, name, price, figures and at least one part are required; the
// tuning, lights and earning_only may be left out.
CatalogueVehicle read_vehicle(const json& v, const std::string& where) {
  if (!v.is_object()) {
    fault(where, "must be an object");
  }
  CatalogueVehicle out;
  out.id = text(v, where, "id", std::nullopt);
  out.name = text(v, where, "name", std::nullopt);
  // Passes through float, which holds every whole number up to the limit of ten million exactly. A
  // fraction is cut off: 99.9 becomes 99.
  out.price = static_cast<std::int32_t>(number(v, where, "price", 0.0F, 1.0e7F, std::nullopt));
  if (const json* earning = member(v, "earning_only")) {
    if (!earning->is_boolean()) {
      fault(where + ".earning_only", "must be true or false");
    }
    out.earning_only = earning->get<bool>();
  }
  out.tuning = read_tuning(object_at(v, where, "tuning"), where + ".tuning");
  // The base and the wheel width are read here because they are kept beside the tuning, not in it.
  // read_tuning has already refused any base other than "truck" and "car", so whatever is not
  // "car" is a truck.
  const json& tuning = object_at(v, where, "tuning");
  out.base = text(tuning, where + ".tuning", "base", "truck") == "car" ? VehicleKind::Car : VehicleKind::Truck;
  out.wheel_width = number(object_at(tuning, where + ".tuning", "wheels"), where + ".tuning.wheels", "width", 0.1F,
                           1.5F, out.wheel_width);
  const std::string lw = where + ".lights";
  const json& lights = object_at(v, where, "lights");
  out.head_light = vec3(lights, lw, "head", out.head_light);
  out.beacon = vec3(lights, lw, "beacon", out.beacon);
  out.arrow_height = number(lights, lw, "arrow_height", 0.5F, 20.0F, out.arrow_height);
  out.parts = read_parts(v, where, 0);
  if (out.parts.empty()) {
    fault(where + ".parts", "a vehicle needs a body");
  }
  const std::string fw = where + ".figures";
  const json& figures = object_at(v, where, "figures");
  // Without this check an absent section would be read as an empty object and reported as a
  // missing top_speed_kmh rather than as missing figures.
  if (member(v, "figures") == nullptr) {
    fault(fw, "missing");
  }
  out.figures.top_speed_kmh = number(figures, fw, "top_speed_kmh", 1.0F, 500.0F, std::nullopt);
  out.figures.zero_to_sixty_s = number(figures, fw, "zero_to_sixty_s", 0.5F, 120.0F, std::nullopt);
  out.figures.turning_radius_m = number(figures, fw, "turning_radius_m", 1.0F, 200.0F, std::nullopt);
  out.figures.lateral_grip_g = number(figures, fw, "lateral_grip_g", 0.05F, 5.0F, std::nullopt);
  return out;
}

}  // namespace

// Returns either a catalogue or an error text, never both: the catalogue is moved into the result
// only after the last check has passed.
VehicleCatalogueResult parse_vehicle_catalogue(std::string_view text_in, std::string_view source) {
  VehicleCatalogueResult result;
  const std::string where(source);
  try {
    const json root = json::parse(text_in);
    // The object test must come first, because value() throws on any other kind of JSON.
    if (!root.is_object() || root.value("format", 0) != 1) {
      fault(where, "must be an object with \"format\": 1");
    }
    const json* list = member(root, "vehicles");
    if (list == nullptr || !list->is_array() || list->empty()) {
      fault(where + ".vehicles", "must list at least one vehicle");
    }
    VehicleCatalogue catalogue;
    for (std::size_t i = 0; i < list->size(); ++i) {
      catalogue.vehicles.push_back(read_vehicle((*list)[i], where + ".vehicles[" + std::to_string(i) + "]"));
      const CatalogueVehicle& added = catalogue.vehicles.back();
      // Compares the new id with all earlier ones; the bound j + 1 leaves out the new vehicle
      // itself, which is last in the list.
      for (std::size_t j = 0; j + 1 < catalogue.vehicles.size(); ++j) {
        if (catalogue.vehicles[j].id == added.id) {
          fault(where + ".vehicles[" + std::to_string(i) + "].id", "\"" + added.id + "\" is used twice");
        }
      }
    }
    // The list was found not to be empty above, so there is a first vehicle to look at.
    if (catalogue.vehicles.front().price != 0 || catalogue.vehicles.front().earning_only) {
      fault(where + ".vehicles[0].price", "vehicle 0 is every player's and must be free");
    }
    result.catalogue = std::move(catalogue);
  } catch (const CatalogueFault& e) {
    result.error = e.what();
  } catch (const json::exception& e) {
    // Catches malformed JSON and values of the wrong type, such as a "format" given as text. These
    // messages do not carry the source name, so it is put in front.
    result.error = where + ": " + e.what();
  }
  return result;
}

// Logs the reason for a failure itself; the caller only has to handle the empty result.
std::optional<VehicleCatalogue> load_vehicle_catalogue(const std::string& path) {
  const auto file = read_text_file(Runtime::current().content_dir() / path);
  if (!file) {
    report_error("VehicleCatalogue", "cannot read ", path, "; there are no vehicles");
    return std::nullopt;
  }
  VehicleCatalogueResult parsed = parse_vehicle_catalogue(*file, path);
  if (!parsed.catalogue) {
    report_error("VehicleCatalogue", parsed.error, "; there are no vehicles");
  }
  // The explicit move avoids copying the whole catalogue, as a member of a local object is not
  // moved from on return by itself.
  return std::move(parsed.catalogue);
}

// Rates each vehicle against the best of the catalogue, figure by figure, so the best one gets 1
// and the bars keep the vehicles' order. The figures must be above zero, as the parser's ranges
// ensure. An empty catalogue gives no bars.
std::vector<VehicleStatBars> stat_bars(const VehicleCatalogue& catalogue) {
  float fastest = 0.0F;
  // Starts far above the largest value the parser accepts, so the first vehicle replaces it.
  float quickest = 1.0e9F;
  float tightest = 1.0e9F;
  float grippiest = 0.0F;
  for (const CatalogueVehicle& v : catalogue.vehicles) {
    fastest = std::max(fastest, v.figures.top_speed_kmh);
    quickest = std::min(quickest, v.figures.zero_to_sixty_s);
    tightest = std::min(tightest, v.figures.turning_radius_m);
    grippiest = std::max(grippiest, v.figures.lateral_grip_g);
  }
  std::vector<VehicleStatBars> bars;
  for (const CatalogueVehicle& v : catalogue.vehicles) {
    const VehicleBarFigures& f = v.figures;
    // Where more is better the figure is divided by the best, where less is better the best is
    // divided by it: speeds of 100 and 80 km/h give 1 and 0.8, and so do times of 8 and 10 s.
    bars.push_back(VehicleStatBars{f.top_speed_kmh / fastest, quickest / f.zero_to_sixty_s,
                                   tightest / f.turning_radius_m, f.lateral_grip_g / grippiest});
  }
  return bars;
}

namespace {

// Adds the part and then its children under it, so their positions and rotations are relative to
// the part.
void add_part(SceneObject& parent, const VehiclePart& part) {
  SceneObject& o = parent.add_child(part.name);
  o.set_local_position(part.position);
  o.set_local_euler_angles(part.rotation);
  // Without a material there is nothing to draw: the object gets no renderer, and the part's scale
  // is not applied.
  if (!part.material.empty()) {
    o.set_local_scale(part.scale);
    auto& renderer = o.add_component<MeshRenderer>();
    renderer.mesh = part.mesh;
    renderer.material = Runtime::current().assets().find_as<Material>(part.material);
    // An unknown material is logged, and the part and its children are still added.
    if (!renderer.material) {
      report_error("VehicleCatalogue", "part ", part.name, " names the unknown material ", part.material);
    }
  }
  for (const VehiclePart& child : part.children) {
    add_part(o, child);
  }
}

}  // namespace

// Adds the body parts and the wheels under `root` and returns the wheel objects in the order of
// tuning.wheels, so a caller can match each object to its description by index.
std::vector<SceneObject*> add_vehicle_look(SceneObject& root, const CatalogueVehicle& vehicle) {
  for (const VehiclePart& part : vehicle.parts) {
    add_part(root, part);
  }
  Material* tyre = Runtime::current().assets().find_as<Material>("Tyre");
  Material* hub = Runtime::current().assets().find_as<Material>("TruckTrim");
  Material* spoke = Runtime::current().assets().find_as<Material>("Grille");
  const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  std::vector<SceneObject*> wheels;
  // The second bound keeps the index within the four names.
  for (std::size_t i = 0; i < vehicle.tuning.wheels.size() && i < 4; ++i) {
    const WheelDescription& w = vehicle.tuning.wheels[i];
    SceneObject& wheel = root.add_child(names[i]);
    // A wheel's position is its mounting point, and the drawn wheel hangs below it by the
    // suspension's rest length: a mount at y 1.0 with a length of 0.4 puts the centre at y 0.6.
    wheel.set_local_position(w.position - Vec3(0.0F, w.suspension_rest_length, 0.0F));
    const float d = w.radius * 2.0F;
    const struct {
      const char* name;
      Material* material;
      Vec3 scale;
      PrimitiveMesh mesh;
      Vec3 rotation;
    } pieces[] = {
        {"Tyre", tyre, Vec3(d, vehicle.wheel_width, d), PrimitiveMesh::Cylinder, Vec3(0.0F, 0.0F, 90.0F)},
        {"Hub", hub, Vec3(d * 0.55F, vehicle.wheel_width * 1.05F, d * 0.55F), PrimitiveMesh::Cylinder,
         Vec3(0.0F, 0.0F, 90.0F)},
        // A dark cross over the hub's faces, so the wheel is seen to turn.
        {"Spoke", spoke, Vec3(vehicle.wheel_width * 1.1F, d * 0.5F, d * 0.09F), PrimitiveMesh::Box, Vec3(0.0F)},
        {"Spoke", spoke, Vec3(vehicle.wheel_width * 1.1F, d * 0.5F, d * 0.09F), PrimitiveMesh::Box,
         Vec3(90.0F, 0.0F, 0.0F)},
    };
    // Turning the cylinders by 90 degrees about Z lays their axis across the vehicle, so the
    // wheel's width is the Y scale for them but the X scale for the spokes. The rotation is set on
    // the pieces, which leaves the wheel object's own axes in line with the vehicle's.
    for (const auto& piece : pieces) {
      SceneObject& o = wheel.add_child(piece.name);
      o.set_local_euler_angles(piece.rotation);
      o.set_local_scale(piece.scale);
      auto& renderer = o.add_component<MeshRenderer>();
      renderer.mesh = piece.mesh;
      renderer.material = piece.material;
    }
    wheels.push_back(&wheel);
  }
  return wheels;
}

}  // namespace tr
