/*
 * Describes the image's fields and shows a shared texture by keeping ownership beside the plain
 * reference that is displayed.
 */
#include "platform/ui/RawImage.h"

namespace tr {

void RawImage::describe(Describe<RawImage>& d) {
  d.name("RawImage");
  d.field("texture", &RawImage::texture);
  d.field("color", &RawImage::color);
  d.field("raycast_target", &RawImage::raycast_target);
}

void RawImage::set_texture(std::shared_ptr<Texture> shown) {
  owned_ = std::move(shown);
  texture = owned_.get();
}

}  // namespace tr
