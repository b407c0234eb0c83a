#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace tr {

class Collider;
class RigidBody;

// On the player's vehicle: plays a struck pedestrian's death. The pedestrian's
// RagdollConverter hands over the pedestrian, its ragdoll template and its hit volume
// first; above 30 km/h (read from the dashboard) the pedestrian is removed, a copy of
// the ragdoll stands where the volume was, and both crash sounds play on the HUD's
// death source.
class CarController final : public ComponentOf<CarController> {
 public:
  static void describe(Describe<CarController>& d);
  static Instance<CarController> instance;
  // Nothing in the game paints with it; it stays empty.
  static Ref<Texture> bloodTexture;

  Ref<RigidBody> carRB;
  Ref<Collider> col;
  Ref<Texture> decal;
  Ref<SceneObject> ragDollPrefab;
  Ref<SceneObject> Pedestrian;
  Ref<SceneObject> explosionParticle;
  Ref<SceneObject> obstacleParticle;
  Ref<MeshRenderer> renderer;
  Ref<AudioClip> skrejet;
  Ref<AudioClip> bum;
  Ref<AudioClip> explo;
  Ref<AudioClip> obstacle;
  Ref<AudioSource> audio;
  std::vector<float> red{0.2F, 0.2F, 0.2F, 0.2F, 0.6F, 0.6F, 0.6F};

  void on_start() override;

  void PlayDeath();
};

}  // namespace tr
