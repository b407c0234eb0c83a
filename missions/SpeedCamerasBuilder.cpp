/*
 * Places the speed cameras when the component is created. on_creation needs the city layout, the
 * two scene references and a readable, valid table, and reports an error and builds nothing if one
 * is missing; a row naming a road that does not exist costs just that camera. Each copy is then
 * sized, given its speed and reward, and its sign is drawn by write_number. The zone and the post
 * are set in the copy's own frame, so turning the copy lines them up with the road.
 */
#include "missions/SpeedCamerasBuilder.h"

#include <array>
#include <cstdint>

#include "missions/SpeedCameraTrigger.h"
#include "missions/SpeedCameras.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityBuilder.h"
#include "world/TrashLevels.h"

namespace tr {

namespace {

// Seven-segment digits: bit k lights segment k of a (top), b (top right), c (bottom
// right), d (bottom), e (bottom left), f (top left), g (middle).
constexpr std::array<std::uint8_t, 10> kDigitSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

constexpr float kDigitWidth = 0.2F;
constexpr float kDigitHeight = 0.36F;
constexpr float kStroke = 0.05F;
// In front of the sign's plate, on the side facing the vehicles it measures.
constexpr float kDigitDepth = -0.07F;

// Writes `number` on `sign` in digits made of thin boxes, centred on it.
void write_number(SceneObject& sign, std::int32_t number, Material* ink) {
  // Must hold digits only: the character arithmetic below indexes kDigitSegments, and a minus sign
  // would fall outside it. The table's speeds run from 1 to 300.
  const std::string text = std::to_string(number);
  const float pitch = kDigitWidth + 0.09F;
  // Half the span between the first and last digit, to the left: for "60" the pitch is 0.29, so
  // the digits stand at -0.145 and 0.145.
  const float first = -static_cast<float>(text.size() - 1) * pitch * 0.5F;
  const float w = kDigitWidth * 0.5F;
  const float h = kDigitHeight * 0.5F;
  // Centre and size of each segment in the digit's frame.
  const std::array<std::pair<Vec2, Vec2>, 7> segments{{
      {{0.0F, h}, {kDigitWidth, kStroke}},
      {{w, h * 0.5F}, {kStroke, h}},
      {{w, -h * 0.5F}, {kStroke, h}},
      {{0.0F, -h}, {kDigitWidth, kStroke}},
      {{-w, -h * 0.5F}, {kStroke, h}},
      {{-w, h * 0.5F}, {kStroke, h}},
      {{0.0F, 0.0F}, {kDigitWidth, kStroke}},
  }};
  SceneObject& digits = sign.add_child("Digits");
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::uint8_t lit = kDigitSegments[static_cast<std::size_t>(text[k] - '0')];
    const float x = first + static_cast<float>(k) * pitch;
    for (std::size_t s = 0; s < segments.size(); ++s) {
      if ((lit & (1U << s)) == 0) {
        continue;
      }
      SceneObject& bar = digits.add_child("Segment");
      bar.set_local_position(Vec3(x + segments[s].first.x, segments[s].first.y, kDigitDepth));
      bar.set_local_scale(Vec3(segments[s].second.x, segments[s].second.y, 0.02F));
      auto& renderer = bar.add_component<MeshRenderer>();
      renderer.mesh = PrimitiveMesh::Box;
      renderer.material = ink;
      renderer.cast_shadows = false;
    }
  }
}

}  // namespace

void SpeedCamerasBuilder::describe(Describe<SpeedCamerasBuilder>& d) {
  d.name("SpeedCamerasBuilder");
  d.field("camerasFile", &SpeedCamerasBuilder::camerasFile);
  d.field("cameraTemplate", &SpeedCamerasBuilder::cameraTemplate);
  d.field("camerasParent", &SpeedCamerasBuilder::camerasParent);
}

void SpeedCamerasBuilder::on_creation() {
  const CityBuilder* builder = CityBuilder::instance.get();
  const CityLayout* city = builder != nullptr ? builder->layout() : nullptr;
  if (city == nullptr) {
    report_error("SpeedCamerasBuilder", "the city was not built from a layout; there are no speed cameras");
    return;
  }
  if (!cameraTemplate || !camerasParent) {
    report_error({"SpeedCamerasBuilder", object().path()}, "cameraTemplate and camerasParent must be set");
    return;
  }
  const auto text = read_text_file(Runtime::current().content_dir() / camerasFile);
  if (!text) {
    report_error("SpeedCamerasBuilder", "cannot read the speed-camera table ", camerasFile,
                 "; there are no speed cameras");
    return;
  }
  const SpeedCameraTableResult parsed = parse_speed_cameras(*text, camerasFile);
  if (!parsed.table) {
    report_error("SpeedCamerasBuilder", parsed.error, "; there are no speed cameras");
    return;
  }
  Runtime& runtime = Runtime::current();
  // Looked up once and shared by the bars of every sign.
  Material* ink = runtime.assets().find_as<Material>("SpeedSignInk");
  for (std::size_t n = 0; n < parsed.table->cameras.size(); ++n) {
    const SpeedCameraEntry& entry = parsed.table->cameras[n];
    // Parsing accepts junction numbers up to 64 whatever the city's size, so the road is checked
    // against the layout here, before place_speed_camera uses it.
    if (!has_trash_bay_road(*city, entry.spot.i, entry.spot.j, entry.spot.heading)) {
      report_error("SpeedCamerasBuilder", camerasFile, ": cameras[", n,
                   "].road: no road leaves that junction that way; the camera is left out");
      continue;
    }
    const SpeedCameraPlace place = place_speed_camera(*city, entry);
    SceneObject& camera = runtime.copy_template(*cameraTemplate, builder->to_world(place.pose.centre),
                                                glm::angleAxis(glm::radians(place.pose.yaw), Vec3(0.0F, 1.0F, 0.0F)),
                                                camerasParent.get());
    camera.set_name(entry.name);
    if (auto* box = camera.get_component<BoxCollider>()) {
      // Half a metre is left free at each edge of the road: 10 m gives a 9 m box. Raising the
      // centre by half the height puts the box's floor at the copy's origin, so it spans 0 to 6 m.
      box->size = Vec3(place.pose.width - 1.0F, kSpeedCameraHeight, kSpeedCameraDepth);
      box->center = Vec3(0.0F, kSpeedCameraHeight * 0.5F, 0.0F);
    }
    if (auto* trigger = camera.get_component<SpeedCameraTrigger>()) {
      // The trigger switches Parent off after a paid pass, so naming the whole copy takes the post
      // and sign away along with the zone.
      trigger->Parent = &camera;
      trigger->MaxSpeed = entry.speed;
      trigger->reward = entry.reward;
    }
    if (SceneObject* post = camera.find_child("Post")) {
      // The same offset as in SpeedCameraPlace's post, but in the copy's frame: 7.2 m along x for
      // a 10 m road.
      post->set_local_position(Vec3(place.pose.width * 0.5F + kSpeedCameraPostOffset, 0.0F, 0.0F));
      if (SceneObject* sign = post->find_child("Sign")) {
        write_number(*sign, entry.speed, ink);
      }
    }
  }
}

}  // namespace tr
