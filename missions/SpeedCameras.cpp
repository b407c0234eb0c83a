/*
 * Reads the speed-camera table and works out where each camera stands in the city. read_entry
 * checks one row and stops at its first problem; parse_speed_cameras hands out a table only when
 * the whole text passes. place_speed_camera is separate geometry on a city layout, and does not
 * itself check that the road exists.
 */
#include "missions/SpeedCameras.h"

#include <nlohmann/json.hpp>

#include "platform/core/ContentReader.h"
#include "world/TrashLevels.h"

namespace tr {

namespace {

using nlohmann::json;

// The first problem of an entry as "member: what", or nothing.
std::optional<std::string> read_entry(const json& j, SpeedCameraEntry& out) {
  if (!j.is_object()) {
    return ": must be an object";
  }
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
      name->get<std::string>().size() > 64 || name->get<std::string>().find('/') != std::string::npos) {
    return ".name: must be a text of 1 to 64 characters without \"/\"";
  }
  out.name = name->get<std::string>();
  const auto road = j.find("road");
  // The order matters: shape and types are tested before the values are read, since get() throws
  // on a wrong type. [0, 2, "E"] passes; a junction number of 65 or a heading "NE" does not.
  if (road == j.end() || !road->is_array() || road->size() != 3 || !(*road)[0].is_number_integer() ||
      !(*road)[1].is_number_integer() || (*road)[0].get<std::int64_t>() < 0 || (*road)[1].get<std::int64_t>() < 0 ||
      (*road)[0].get<std::int64_t>() > 64 || (*road)[1].get<std::int64_t>() > 64 || !(*road)[2].is_string() ||
      (*road)[2].get<std::string>().size() != 1 ||
      std::string_view("NESW").find((*road)[2].get<std::string>()[0]) == std::string_view::npos) {
    return ".road: must be [i, j, \"N\"|\"E\"|\"S\"|\"W\"] with junction numbers from 0";
  }
  out.spot.i = static_cast<int>((*road)[0].get<std::int64_t>());
  out.spot.j = static_cast<int>((*road)[1].get<std::int64_t>());
  out.spot.heading = (*road)[2].get<std::string>()[0];
  const auto at = j.find("at");
  if (at == j.end() || !at->is_number() || at->get<double>() < 0.0 || at->get<double>() > 1.0) {
    return ".at: must be a number from 0 to 1";
  }
  out.spot.at = at->get<float>();
  auto whole = [&j](const char* member, std::int64_t lo, std::int64_t hi, std::int32_t& value) {
    const auto it = j.find(member);
    // 60.0 is refused too, as a number written with a decimal point is not an integer to the
    // library. The bounds used below fit 32 bits, so the cast loses nothing.
    if (it == j.end() || !it->is_number_integer() || it->get<std::int64_t>() < lo || it->get<std::int64_t>() > hi) {
      return false;
    }
    value = static_cast<std::int32_t>(it->get<std::int64_t>());
    return true;
  };
  if (!whole("speed", 1, 300, out.speed)) {
    return ".speed: must be a whole number of km/h from 1 to 300";
  }
  if (!whole("reward", 0, 1000000, out.reward)) {
    return ".reward: must be a whole number from 0 to 1000000";
  }
  return std::nullopt;
}

}  // namespace

SpeedCameraTableResult parse_speed_cameras(std::string_view text, std::string_view source) {
  SpeedCameraTableResult result;
  const std::optional<json> opened = open_content_table(text, source, 1, result.error);
  SpeedCameraTable table;
  if (!opened || !read_named_rows(*opened, source, "cameras", "camera", read_entry, table.cameras, result.error)) {
    return result;
  }
  result.table = std::move(table);
  return result;
}

SpeedCameraPlace place_speed_camera(const CityLayout& city, const SpeedCameraEntry& camera) {
  SpeedCameraPlace place;
  place.pose = place_road_spot(city, camera.spot, kSpeedCameraDepth);
  // A quarter turn of the direction about the vertical: driving along +z gives +x. On a 10 m road
  // the post stands 5 + 2.2 = 7.2 m from the centre.
  const Vec3 right(place.pose.direction.z, 0.0F, -place.pose.direction.x);
  place.post = place.pose.centre + right * (place.pose.width * 0.5F + kSpeedCameraPostOffset);
  // Every grid line is one straight road from edge to edge of the city: the run is
  // what lies between the edge behind the camera and its zone.
  const Vec3 d = place.pose.direction;
  // Travel towards +x starts from column 0 and towards -x from the last column, with the row kept;
  // z works the same way.
  const Vec3 edge = city.junction(d.x > 0.5F    ? 0
                                  : d.x < -0.5F ? city.columns
                                                : camera.spot.i,
                                  d.z > 0.5F    ? 0
                                  : d.z < -0.5F ? city.rows
                                                : camera.spot.j);
  // Half the zone's depth is taken off to reach its near side: a centre 130 m from the edge leaves
  // 130 - 2 = 128 m.
  place.approach = glm::dot(place.pose.centre - edge, d) - kSpeedCameraDepth * 0.5F;
  return place;
}

}  // namespace tr
