#include "app/GameTypes.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/MissionsParent.h"
#include "platform/audio/AudioMixer.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/DontDestroy.h"
#include "shell/LoadingImage.h"
#include "shell/LoadingManager.h"
#include "shell/Splash.h"
#include "world/AudioMixerForVehicle.h"

namespace tr {

void register_game_types(TypeRegistry& types) {
  // Runtime widgets and services.
  types.add<Text>();
  types.add<Slider>();
  types.add<Button>();
  types.add<AudioSource>();
  types.add<Animator>();
  types.add<RigidBody>();
  // (more runtime types)
  // Game shell.
  types.add<Splash>();
  types.add<LoadingManager>();
  types.add<LoadingImage>();
  types.add<DontDestroy>();
  // (more game shell types)
  // Gameplay session.
  types.add<GameplayHandler>();
  types.add<GameplayUIManager>();
  types.add<MissionsParent>();
  // (more gameplay types)
  // Mission types.
  // (more mission types)
  // World and vehicle scripts.
  types.add<AudioMixerForVehicle>();
  // (more world types)
  // Garage.
  // (more garage types)
  // Ads, analytics and promotion.
  // (more services types)
}

void register_game_content(Runtime& runtime) {
  auto mixer = std::make_shared<AudioMixer>("MainMixer");
  mixer->add_group("Master/Driving");
  mixer->add_group("Master/Effects");
  mixer->add_group("Master/Music");
  runtime.assets().add(mixer);
  register_synth_clips(runtime.assets());

  for (const char* name : {"Splash", "MainMenu", "Garage", "LevelSelection", "Gameplay"}) {
    runtime.register_scene(name, SceneRecipe{{std::string("scenes/") + name + ".json"}, nullptr});
  }
}

}  // namespace tr
