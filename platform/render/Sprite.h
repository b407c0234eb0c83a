#pragma once

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace tr {

// A picture cut from a texture: the texture and the area of it in texels (row 0 at the
// bottom). An empty area means the whole texture. The sprite keeps its texture alive.
class Sprite final : public Asset {
 public:
  Sprite(std::string name, std::shared_ptr<Texture> texture, const Rect& area = {});

  [[nodiscard]] Texture* texture() const { return texture_.get(); }
  void set_texture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
  [[nodiscard]] const Rect& area() const { return area_; }
  void set_area(const Rect& area) { area_ = area; }

  // The area in texels, resolved: the whole texture when no area was given.
  [[nodiscard]] Rect texel_rect() const;
  // The same area in texture coordinates (0..1); the unit square without a texture.
  [[nodiscard]] Rect uv_rect() const;

 private:
  std::shared_ptr<Texture> texture_;
  Rect area_;
};

}  // namespace tr
