#pragma once

#include <memory>

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace tr {

// A UI image showing a whole texture (or the uv_rect part of it) tinted by `color`,
// for pictures made at run time such as downloaded icons. Presses are taken as by an
// Image with raycast_target.
class RawImage final : public ComponentOf<RawImage> {
 public:
  static void describe(Describe<RawImage>& d);

  // Shows a texture that nothing else owns; the image keeps it alive while it shows it.
  void set_texture(std::shared_ptr<Texture> shown);
  [[nodiscard]] Texture* shown_texture() const { return texture.get(); }

  Ref<Texture> texture;
  Color color = Color::white();
  bool raycast_target = true;
  Rect uv_rect{0.0F, 0.0F, 1.0F, 1.0F};

 private:
  std::shared_ptr<Texture> owned_;
};

}  // namespace tr
