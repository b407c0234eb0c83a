#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace tr {

// Sets up the brush painter's vehicle when the scene is created: the vehicle stored
// under SelectedCar (vehicle 0 when the stored index is not in the catalogue) is built
// under `vehicle` from the catalogue, and each of its body parts gets a paint of its
// own: a kBodyTextureSide² texture in the body's current colour, on the AtlasBox
// shape, so every texel of it shows one spot of the body and a decal projected onto
// the body lands in that texture and nowhere else. The garage's shared body material
// and its looks are left as they are.
class PaintShopBuilder final : public ComponentOf<PaintShopBuilder> {
 public:
  static void describe(Describe<PaintShopBuilder>& d);

  static constexpr int kBodyTextureSide = 1024;

  std::string catalogueFile = "vehicles/catalogue.json";
  Ref<SceneObject> vehicle;

  void on_creation() override;

  // The body parts' own paints, in the order the parts were built.
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& body_paints() const { return paints_; }

 private:
  std::vector<std::shared_ptr<Material>> paints_;
};

}  // namespace tr
