/*
 * Builds the stored vehicle from the catalogue and then swaps the shared body material on its
 * parts for separate paintable ones. The parts must exist before the swap, because it finds them
 * by walking the finished object tree and comparing material names. The component owns the new
 * materials; the renderers only point at them.
 */
#include "garage/PaintShopBuilder.h"

#include <functional>

#include "platform/core/ErrorReport.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "world/VehicleCatalogue.h"

namespace tr {

namespace {

constexpr const char* kBodyMaterial = "TruckBody";

// Visits the object itself before its children, depth first, which fixes the order and numbering
// of the paints.
void each_renderer(SceneObject& object, const std::function<void(MeshRenderer&)>& visit) {
  if (auto* renderer = object.get_component<MeshRenderer>()) {
    visit(*renderer);
  }
  for (const auto& child : object.children()) {
    each_renderer(*child, visit);
  }
}

}  // namespace

void PaintShopBuilder::describe(Describe<PaintShopBuilder>& d) {
  d.name("PaintShopBuilder");
  d.field("catalogueFile", &PaintShopBuilder::catalogueFile);
  d.field("vehicle", &PaintShopBuilder::vehicle);
}

void PaintShopBuilder::on_creation() {
  if (!vehicle) {
    report_error({"PaintShopBuilder", object().path()}, "vehicle must be set");
    return;
  }
  const std::optional<VehicleCatalogue> catalogue = load_vehicle_catalogue(catalogueFile);
  if (!catalogue || catalogue->vehicles.empty()) {
    return;
  }
  Runtime& runtime = Runtime::current();
  const std::int32_t stored = runtime.store().get_int("SelectedCar");
  std::size_t index = 0;
  // The sign is tested before the cast to an unsigned type. With 3 vehicles, 0 to 2 are accepted,
  // while -1 and 3 are reported and become vehicle 0.
  if (stored >= 0 && static_cast<std::size_t>(stored) < catalogue->vehicles.size()) {
    index = static_cast<std::size_t>(stored);
  } else {
    report_error("PaintShopBuilder", "SelectedCar ", stored, " is not in the catalogue; painting vehicle 0");
  }
  const CatalogueVehicle& chosen = catalogue->vehicles[index];
  SceneObject& root = vehicle->add_child(chosen.id);
  (void)add_vehicle_look(root, chosen);

  // The body's colour as the garage shows it now: the middle of its look.
  Color paint = Color::white();
  if (const auto* body = runtime.assets().find_as<Material>(kBodyMaterial)) {
    const Texture* look = body->main_texture();
    // For a 1024 x 1024 look this reads texel (512, 512). Without a look, or with an empty one,
    // the material's plain colour serves instead.
    paint = look != nullptr && !look->empty() ? look->pixel(look->width() / 2, look->height() / 2) : body->color;
    paint.a = 1.0F;
  }
  each_renderer(root, [&](MeshRenderer& renderer) {
    if (renderer.material.get() == nullptr || renderer.material->name() != kBodyMaterial) {
      return;
    }
    // The count before the push gives the number: PaintBody0, then PaintBody1.
    const std::string name = "PaintBody" + std::to_string(paints_.size());
    auto texture = Texture::create(name, kBodyTextureSide, kBodyTextureSide, paint);
    paints_.push_back(std::make_shared<Material>(name, Color::white(), texture));
    // The renderer gets a raw pointer, so `paints_` has to keep the material alive. Growing the
    // vector moves only the shared pointers, never the materials.
    renderer.material = paints_.back().get();
    if (renderer.mesh == PrimitiveMesh::Box) {
      renderer.mesh = PrimitiveMesh::AtlasBox;
    }
  });
}

}  // namespace tr
