/*
 * Keeps a material's textures in a map from slot name to shared owner, where an empty slot is a
 * missing entry, not a stored null. Both setters end in the shared_ptr overload, which raises the
 * revision even if the slot ends up as it was.
 */
#include "platform/render/Material.h"

#include <cassert>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

Material::Material(std::string name, const Color& color_in, std::shared_ptr<Texture> main)
    : Asset(std::move(name)), color(color_in) {
  if (main != nullptr) {
    textures_[std::string(kMainTexture)] = std::move(main);
  }
}

Texture* Material::texture(std::string_view slot) const {
  auto it = textures_.find(slot);
  return it != textures_.end() ? it->second.get() : nullptr;
}

void Material::set_texture(std::string_view slot, std::shared_ptr<Texture> texture) {
  if (texture == nullptr) {
    if (auto it = textures_.find(slot); it != textures_.end()) {
      textures_.erase(it);
    }
  } else {
    textures_.insert_or_assign(std::string(slot), std::move(texture));
  }
  ++revision_;
}

void Material::set_texture(std::string_view slot, Texture* texture) {
  if (texture == nullptr) {
    set_texture(slot, std::shared_ptr<Texture>());
    return;
  }
  // The raw pointer carries no ownership, so a shared owner is recovered from the texture's own
  // weak reference.
  std::shared_ptr<Entity> owner = texture->weak().lock();
  assert(owner != nullptr && "a texture given to a material must be owned by a shared_ptr");
  // Reached where NDEBUG removes the assert: the slot and the revision stay unchanged.
  if (owner == nullptr) {
    report_error("render", "material ", name(), ": texture ", texture->name(), " has no owner; slot ", slot,
                 " left as it was");
    return;
  }
  set_texture(slot, std::static_pointer_cast<Texture>(owner));
}

std::shared_ptr<Material> Material::copy(std::string name) const {
  auto out = std::make_shared<Material>(std::move(name), color);
  // The copy's revision starts at 1 again, whatever this material's has reached.
  out->textures_ = textures_;
  return out;
}

}  // namespace tr
