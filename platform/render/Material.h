#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace tr {

// How a surface looks: a colour and textures in named slots ("main" is the colour
// texture, "normal" the normal map a painter may write into). A material is shared:
// every renderer that refers to it shows a change at once, which is how a body colour
// swap reaches every part painted with that material. The material keeps its textures
// alive.
class Material final : public Asset {
 public:
  static constexpr std::string_view kMainTexture = "main";
  static constexpr std::string_view kNormalMap = "normal";

  explicit Material(std::string name, const Color& color = Color::white(), std::shared_ptr<Texture> main = nullptr);

  [[nodiscard]] Texture* main_texture() const { return texture(kMainTexture); }
  void set_main_texture(std::shared_ptr<Texture> texture) { set_texture(kMainTexture, std::move(texture)); }
  // Takes a texture owned elsewhere (an asset or a component's texture field); it must
  // be owned by a shared_ptr, as every entity is.
  void set_main_texture(Texture* texture) { set_texture(kMainTexture, texture); }

  [[nodiscard]] Texture* texture(std::string_view slot) const;
  void set_texture(std::string_view slot, std::shared_ptr<Texture> texture);
  void set_texture(std::string_view slot, Texture* texture);

  // A separate material with the same colour and textures (the textures themselves are
  // shared, not copied).
  [[nodiscard]] std::shared_ptr<Material> copy(std::string name) const;
  // Raised by every texture swap, so a renderer can rebind only on change.
  [[nodiscard]] std::uint64_t revision() const { return revision_; }

  Color color = Color::white();

 private:
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::uint64_t revision_ = 1;
};

}  // namespace tr
