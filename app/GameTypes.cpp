#include "app/GameTypes.h"

#include <algorithm>
#include <filesystem>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/MissionsParent.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "garage/BrushPaint.h"
#include "platform/audio/AudioMixer.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Texture.h"
#include "platform/render/Sprite.h"
#include "platform/audio/Synth.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "shell/BlackoutCanvas.h"
#include "shell/DontDestroy.h"
#include "shell/Exit.h"
#include "shell/LoadingImage.h"
#include "shell/LoadingManager.h"
#include "shell/MainMenu_SettingsScreen.h"
#include "shell/MainMenuHandler.h"
#include "shell/MenuBtnAnim.h"
#include "shell/RateUsScript.h"
#include "shell/Splash.h"
#include "shell/menuBlackout.h"
#include "services/AdsDemoPanel.h"
#include "services/AdsManager.h"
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
  types.add<Canvas>();
  types.add<UiRect>();
  types.add<Image>();
  // (more runtime types)
  // Game shell.
  types.add<Splash>();
  types.add<LoadingManager>();
  types.add<LoadingImage>();
  types.add<DontDestroy>();
  types.add<MainMenuHandler>();
  types.add<MenuBtnAnim>();
  types.add<BlackoutCanvas>();
  types.add<menuBlackout>();
  types.add<Exit>();
  types.add<RateUsScript>();
  types.add<MainMenu_SettingsScreen>();
  // (more game shell types)
  // Gameplay session.
  types.add<GameplayHandler>();
  types.add<GameplayUIManager>();
  types.add<MissionsParent>();
  // (more gameplay types)
  // Mission types.
  types.add<CheckPointMissionScript>();
  types.add<DestructionMissionScript>();
  types.add<DestructionStartTrigger>();
  // (more mission types)
  // World and vehicle scripts.
  types.add<AudioMixerForVehicle>();
  // (more world types)
  // Garage.
  types.add<BrushPaint>();
  // (more garage types)
  // Ads, analytics and promotion.
  types.add<AdsManager>();
  types.add<AdsDemoPanel>();
  // (more services types)
}

void register_game_content(Runtime& runtime) {
  auto mixer = std::make_shared<AudioMixer>("MainMixer");
  mixer->add_group("Master/Driving");
  mixer->add_group("Master/Effects");
  mixer->add_group("Master/Music");
  runtime.assets().add(mixer);
  register_synth_clips(runtime.assets());
  // Animation clips and controllers of every scene (menu buttons, the HUD's count-down,
  // blackouts), in a fixed order so asset names resolve the same on every machine.
  std::error_code ec;
  std::vector<std::filesystem::path> animation_files;
  for (const auto& entry : std::filesystem::directory_iterator(runtime.content_dir() / "animations", ec)) {
    if (entry.path().extension() == ".json") {
      animation_files.push_back(entry.path());
    }
  }
  std::sort(animation_files.begin(), animation_files.end());
  for (const auto& file : animation_files) {
    load_animation_file(file, runtime.assets());
  }
  // Plain sprites of the menus: unlit and lit rating stars.
  runtime.assets().add(std::make_shared<Sprite>(
      "StarEmpty", Texture::create("StarEmpty", 64, 64, Color{0.35F, 0.35F, 0.35F, 1.0F})));
  runtime.assets().add(std::make_shared<Sprite>("StarFilled", Texture::create("StarFilled", 64, 64, Color::yellow())));

  for (const char* name : {"Splash", "MainMenu", "Garage", "LevelSelection", "Gameplay"}) {
    runtime.register_scene(name, SceneRecipe{{std::string("scenes/") + name + ".json"}, nullptr});
  }
}

}  // namespace tr
