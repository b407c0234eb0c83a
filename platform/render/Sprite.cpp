/*
 * Resolves a sprite's area against its texture, first to texels and then to texture coordinates,
 * reading the texture's size on each call so that a replaced or resized texture is followed.
 */
#include "platform/render/Sprite.h"

namespace tr {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, const Rect& area)
    : Asset(std::move(name)), texture_(std::move(texture)), area_(area) {}

Rect Sprite::texel_rect() const {
  if (texture_ == nullptr) {
    return area_;
  }
  if (area_.empty()) {
    return {0.0F, 0.0F, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
  }
  return area_;
}

Rect Sprite::uv_rect() const {
  if (texture_ == nullptr || texture_->empty()) {
    return {0.0F, 0.0F, 1.0F, 1.0F};
  }
  const Rect t = texel_rect();
  const auto w = static_cast<float>(texture_->width());
  const auto h = static_cast<float>(texture_->height());
  // The empty check above keeps w and h from being zero. Area {64, 0, 32, 32} on a 128 × 64
  // texture gives {0.5, 0, 0.25, 0.5}.
  return {t.x / w, t.y / h, t.width / w, t.height / h};
}

}  // namespace tr
