/*
 * Finds the player's car once, at start, and each frame turns its own object to the car's forward
 * direction.
 */
#include "world/ImageLookAt.h"

#include "gameplay/GameplayHandler.h"

namespace tr {

Instance<ImageLookAt> ImageLookAt::instance;

void ImageLookAt::describe(Describe<ImageLookAt>& d) {
  d.name("ImageLookAt");
  d.field("player", &ImageLookAt::player);
}

void ImageLookAt::on_start() {
  instance = this;
  player = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
}

void ImageLookAt::on_frame() {
  if (!player || player->destroyed()) {
    return;
  }
  const Vec3 ahead = player->forward();
  // look_at takes a point, so the direction is added to the marker's own position; a near-zero one
  // gives no heading and is skipped.
  if (glm::length(ahead) > 1e-4F) {
    object().look_at(object().position() + ahead);
  }
}

}  // namespace tr
