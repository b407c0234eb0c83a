/*
 * Supplies the runtime with what the game's scenes refer to by name. One function hands the
 * component classes to a type registry. The other puts the audio mixer, materials, textures,
 * animations and sprites into the runtime's asset library, then registers a recipe for each scene
 * name. That library is the state its steps share: later steps look up by name what earlier ones
 * added, so the material table has to be in place before the truck body and the night sky receive
 * their textures.
 */
#include "app/GameTypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "app/BodyLooks.h"
#include "app/MenuSprites.h"
#include "app/MissionSprites.h"
#include "app/PaintShopAssets.h"
#include "app/PromoIcons.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/LevelFailWatch.h"
#include "gameplay/MissionsParent.h"
#include "gameplay/NewGamePlayUI.h"
#include "gameplay/TimeManager.h"
#include "garage/BrushPaint.h"
#include "garage/ColorChanger.h"
#include "garage/Garage.h"
#include "garage/PaintShopBuilder.h"
#include "garage/ShowroomBuilder.h"
#include "garage/VehicleSelection.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/CheckpointTrigger.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "missions/MissionPage.h"
#include "missions/MissionPageBuilder.h"
#include "missions/MissionStartTrigger.h"
#include "missions/MissionsManager.h"
#include "missions/ParkingArrow.h"
#include "missions/ParkingPoint.h"
#include "missions/SideMissionsBuilder.h"
#include "missions/SpeedCamFailed.h"
#include "missions/SpeedCameraTrigger.h"
#include "missions/SpeedCamerasBuilder.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CullBlock.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureProjector.h"
#include "platform/traffic/Pedestrian.h"
#include "platform/traffic/PedestrianWaypoint.h"
#include "platform/traffic/Ragdoll.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficWaypoint.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollContent.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/DrivingCamera.h"
#include "platform/vehicle/OnScreenControls.h"
#include "platform/vehicle/VehicleController.h"
#include "services/AdsDemoPanel.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CrossPromo.h"
#include "services/CrossPromoInterstitial.h"
#include "services/NativeAd.h"
#include "services/NativeAd_LoadingScreen.h"
#include "services/SelfCrossPromotionHandler.h"
#include "shell/BlackoutCanvas.h"
#include "shell/DontDestroy.h"
#include "shell/Exit.h"
#include "shell/LoadingImage.h"
#include "shell/LoadingManager.h"
#include "shell/MainMenuHandler.h"
#include "shell/MainMenu_SettingsScreen.h"
#include "shell/MenuBtnAnim.h"
#include "shell/RateUsScript.h"
#include "shell/Splash.h"
#include "shell/menuBlackout.h"
#include "world/AnimationScript.h"
#include "world/ArrowScript.h"
#include "world/ArrowScriptForTruck.h"
#include "world/ArrowTarget.h"
#include "world/AudioMixerForVehicle.h"
#include "world/AutoDestroy.h"
#include "world/CarControl.h"
#include "world/CarController.h"
#include "world/CityBuilder.h"
#include "world/Disable.h"
#include "world/DragMouseOrbitAutomated.h"
#include "world/FemalePadestrian.h"
#include "world/Hydraulics.h"
#include "world/IgnoreBoundries_forPedestrians.h"
#include "world/IgnoreBoundries_forTrafficVehicles.h"
#include "world/ImageLookAt.h"
#include "world/ItemsScript.h"
#include "world/LightScriptForVehicle.h"
#include "world/MalePadestrian.h"
#include "world/ParticleDestroy.h"
#include "world/PickupsBuilder.h"
#include "world/RagdollConverter.h"
#include "world/Road.h"
#include "world/RoadRunHandler.h"
#include "world/Rotate.h"
#include "world/Test.h"
#include "world/TrashAnimHandler.h"
#include "world/TrashContainer.h"
#include "world/TrashLevelsBuilder.h"
#include "world/TrashTruckMissions.h"
#include "world/VehicleCatalogueBuilder.h"
#include "world/ZombieFigure.h"
#include "world/fire_wiggle.h"
#include "world/flashScript.h"
#include "world/gui.h"
#include "world/lookAt.h"
#include "world/test.h"
#include "world/wind_rot.h"

namespace tr {

// Each line passes a class as a template argument and nothing more, so the class has to be
// declared by one of the headers above. A new component therefore needs two edits in this file,
// its include and its line here. The function keeps nothing itself; the result lives in the
// registry that the caller passes in.
void register_game_types(TypeRegistry& types) {
  // Runtime widgets and services.
  types.add<Text>();
  types.add<Slider>();
  types.add<Button>();
  types.add<AudioSource>();
  types.add<Animator>();
  types.add<RigidBody>();
  types.add<Joint>();
  types.add<Canvas>();
  types.add<UiRect>();
  types.add<Image>();
  types.add<MeshRenderer>();
  types.add<CullBlock>();
  types.add<Light>();
  types.add<Camera>();
  types.add<BoxCollider>();
  types.add<SphereCollider>();
  types.add<CapsuleCollider>();
  types.add<CylinderCollider>();
  types.add<MeshCollider>();
  types.add<VehicleController>();
  types.add<Dashboard>();
  types.add<DrivingCamera>();
  types.add<OnScreenControls>();
  types.add<TrafficWaypoint>();
  types.add<TrafficCar>();
  types.add<PedestrianWaypoint>();
  types.add<Pedestrian>();
  types.add<Ragdoll>();
  types.add<ParticleEmitter>();
  types.add<TextureProjector>();
  types.add<ScrollContent>();
  types.add<RawImage>();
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
  // Gameplay session.
  types.add<GameplayHandler>();
  types.add<GameplayUIManager>();
  types.add<MissionsParent>();
  types.add<NewGamePlayUI>();
  types.add<LevelFailWatch>();
  types.add<TimeManager>();
  // Mission types.
  types.add<CheckPointMissionScript>();
  types.add<DestructionMissionScript>();
  types.add<DestructionStartTrigger>();
  types.add<MissionStartTrigger>();
  types.add<CheckpointTrigger>();
  types.add<SideMissionsBuilder>();
  types.add<SpeedCameraTrigger>();
  types.add<SpeedCamFailed>();
  types.add<SpeedCamerasBuilder>();
  types.add<ParkingPoint>();
  types.add<ParkingArrow>();
  types.add<MissionsManager>();
  types.add<MissionPage>();
  types.add<MissionPageBuilder>();
  // World and vehicle scripts.
  types.add<AudioMixerForVehicle>();
  types.add<LightScriptForVehicle>();
  types.add<CarControl>();
  types.add<CarController>();
  types.add<ItemsScript>();
  types.add<Disable>();
  types.add<flashScript>();
  types.add<PickupsBuilder>();
  types.add<FemalePadestrian>();
  types.add<MalePadestrian>();
  types.add<RagdollConverter>();
  types.add<IgnoreBoundries_forPedestrians>();
  types.add<IgnoreBoundries_forTrafficVehicles>();
  types.add<CityBuilder>();
  types.add<TrashLevelsBuilder>();
  types.add<TrashTruckMissions>();
  types.add<TrashAnimHandler>();
  types.add<TrashContainer>();
  types.add<Hydraulics>();
  types.add<AnimationScript>();
  types.add<ArrowScript>();
  types.add<ArrowScriptForTruck>();
  types.add<ArrowTarget>();
  types.add<ImageLookAt>();
  types.add<lookAt>();
  types.add<DragMouseOrbitAutomated>();
  types.add<Road>();
  types.add<RoadRunHandler>();
  types.add<Rotate>();
  types.add<fire_wiggle>();
  types.add<wind_rot>();
  types.add<ZombieFigure>();
  types.add<ParticleDestroy>();
  types.add<AutoDestroy>();
  types.add<gui>();
  types.add<Test>();
  // A different class from Test on the line before: C++ names are case-sensitive, so both
  // registrations are needed and neither is a duplicate of the other. The two headers likewise
  // differ only in the case of their first letter.
  types.add<test>();
  types.add<VehicleCatalogueBuilder>();
  // Garage.
  types.add<BrushPaint>();
  types.add<PaintShopBuilder>();
  types.add<ShowroomBuilder>();
  types.add<VehicleSelection>();
  types.add<Garage>();
  types.add<ColorChanger>();
  // Ads, analytics and promotion.
  types.add<AdsManager>();
  types.add<AdsDemoPanel>();
  types.add<NativeAd>();
  types.add<NativeAd_LoadingScreen>();
  types.add<AnalyticsManager>();
  types.add<SelfCrossPromotionHandler>();
  types.add<CrossPromo>();
  types.add<CrossPromoInterstitial>();
}

namespace {

// The night sky's picture: a deep blue from the horizon up, darker overhead, with
// stars; the sky shader maps its height to the view's elevation.
void add_night_sky(AssetLibrary& assets) {
  // The height spans straight down to straight up, so half the rows lie below the horizon: rows 0
  // to 127 get the flat dark colour and rows 128 to 255 the blue blend.
  constexpr int kWidth = 512;
  constexpr int kHeight = 256;
  auto texture = Texture::create("NightSkyStars", kWidth, kHeight);
  // The fixed seed makes the engine give the same number sequence at each start, so the stars do
  // not move between runs of the same build. Another seed gives another sky.
  std::mt19937 stars(7);
  std::uniform_real_distribution<float> unit(0.0F, 1.0F);
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 rather than kHeight lets the last row reach exactly 1: row 0 gives
    // -1, row 255 gives 1. No row gives exactly 0; rows 127 and 128 fall at about -0.004 and
    // 0.004, on either side of the horizon.
    const float up = static_cast<float>(y) / static_cast<float>(kHeight - 1) * 2.0F - 1.0F;  // -1 down .. 1 up
    // Height above the horizon only. Rows below it clamp to 0, which keeps the square roots
    // further down from ever seeing a negative number.
    const float h = std::clamp(up, 0.0F, 1.0F);
    const Color below{0.02F, 0.02F, 0.03F, 1.0F};
    const Color horizon{0.08F, 0.1F, 0.2F, 1.0F};
    const Color top{0.01F, 0.015F, 0.05F, 1.0F};
    for (int x = 0; x < kWidth; ++x) {
      // The square root makes the sky darken quickly just above the horizon and slowly near the
      // top. A quarter of the way up, h = 0.25 gives a weight of 0.5, so red is already halfway
      // from 0.08 to 0.01, at 0.045. Below the horizon there is no blend at all.
      Color c = up < 0.0F ? below
                          : Color{horizon.r + (top.r - horizon.r) * std::sqrt(h),
                                  horizon.g + (top.g - horizon.g) * std::sqrt(h),
                                  horizon.b + (top.b - horizon.b) * std::sqrt(h), 1.0F};
      // Stars start a little above the horizon, at row 138, where up is about 0.082. That leaves
      // 118 rows of 512 texels, and a chance of 0.004 each gives roughly 240 stars. The height
      // test comes first, so no random number is drawn for lower texels; changing the threshold or
      // the order of the tests shifts the sequence and moves all the stars.
      if (up > 0.08F && unit(stars) < 0.004F) {
        // A second draw, made only for a texel that became a star, sets a brightness from 0.5 up
        // to 1. Blue is held at 95 percent of it, which makes the star slightly warm.
        const float b = 0.5F + 0.5F * unit(stars);
        c = Color{b, b, b * 0.95F, 1.0F};
      }
      texture->set_pixel(x, y, c);
    }
  }
  // The material comes from the table in register_game_content, so this function has to run after
  // that table is loaded. Without the material the texture is still made and added, but no
  // material is given it here.
  if (auto* sky = assets.find_as<Material>("NightSky")) {
    sky->set_main_texture(texture);
  }
  // The texture is also added on its own, whether or not the material was found, so the library
  // holds it as an asset in its own right.
  assets.add(texture);
}

}  // namespace

// Order matters in places: materials go in before the steps that look them up, and the body
// texture has to be in the library before it is attached. The scene recipes come last and only
// name their files.
void register_game_content(Runtime& runtime) {
  // The mixer is completed with its three groups before it goes into the library. Group names are
  // written as paths, with Master as the common first part.
  auto mixer = std::make_shared<AudioMixer>("MainMixer");
  mixer->add_group("Master/Driving");
  mixer->add_group("Master/Effects");
  mixer->add_group("Master/Music");
  runtime.assets().add(mixer);
  register_synth_clips(runtime.assets());
  // Shared materials of the vehicle and traffic templates. Every part of the truck's
  // body shares "TruckBody", so a colour change reaches all of it at once.
  const std::pair<const char*, Color> materials[] = {
      {"TruckBody", Color{0.16F, 0.55F, 0.24F, 1.0F}},
      {"TruckTrim", Color{0.75F, 0.75F, 0.72F, 1.0F}},
      {"Tyre", Color{0.08F, 0.08F, 0.09F, 1.0F}},
      {"Glass", Color{0.35F, 0.5F, 0.6F, 1.0F}},
      {"Lamp", Color{1.0F, 0.95F, 0.75F, 1.0F}},
      {"TailLamp", Color{0.85F, 0.08F, 0.06F, 1.0F}},
      {"Indicator", Color{1.0F, 0.55F, 0.05F, 1.0F}},
      {"Grille", Color{0.12F, 0.12F, 0.13F, 1.0F}},
      {"CarBody", Color{0.75F, 0.15F, 0.12F, 1.0F}},
      {"Skin", Color{0.85F, 0.65F, 0.5F, 1.0F}},
      {"Clothes", Color{0.2F, 0.3F, 0.6F, 1.0F}},
      {"Trousers", Color{0.2F, 0.2F, 0.25F, 1.0F}},
      {"Asphalt", Color{0.22F, 0.22F, 0.24F, 1.0F}},
      // The trash levels: bay paint, guidance arrows, containers, garbage, parked cars.
      {"BayPaint", Color{0.96F, 0.96F, 0.92F, 1.0F}},
      {"GuideArrow", Color{1.0F, 0.78F, 0.08F, 1.0F}},
      {"BinGreen", Color{0.12F, 0.38F, 0.2F, 1.0F}},
      {"BinLid", Color{0.08F, 0.2F, 0.12F, 1.0F}},
      {"Garbage", Color{0.36F, 0.28F, 0.2F, 1.0F}},
      {"GarbageBag", Color{0.1F, 0.1F, 0.12F, 1.0F}},
      {"ParkedCarBody", Color{0.2F, 0.32F, 0.62F, 1.0F}},
      // The side missions: see-through zones, the mission arrow, the arenas' debris.
      {"CheckpointGate", Color{0.15F, 0.85F, 1.0F, 0.42F}},
      {"CheckpointPost", Color{0.1F, 0.55F, 0.9F, 1.0F}},
      {"MissionStartZone", Color{1.0F, 0.85F, 0.1F, 0.38F}},
      {"DestructionZone", Color{0.95F, 0.25F, 0.12F, 0.4F}},
      {"MissionArrow", Color{0.2F, 0.9F, 0.3F, 1.0F}},
      {"ArenaCrate", Color{0.62F, 0.44F, 0.24F, 1.0F}},
      {"ArenaBarrel", Color{0.16F, 0.36F, 0.72F, 1.0F}},
      {"ArenaCone", Color{1.0F, 0.45F, 0.05F, 1.0F}},
      {"ArenaFence", Color{0.88F, 0.86F, 0.8F, 1.0F}},
      // Speed cameras and their signs, the pickups, the women of the pavements.
      {"SpeedCamPost", Color{0.55F, 0.57F, 0.6F, 1.0F}},
      {"SpeedCamHead", Color{0.95F, 0.78F, 0.1F, 1.0F}},
      {"SpeedCamLens", Color{0.05F, 0.06F, 0.08F, 1.0F}},
      {"SpeedSignRing", Color{0.85F, 0.08F, 0.08F, 1.0F}},
      {"SpeedSignFace", Color{0.97F, 0.97F, 0.95F, 1.0F}},
      {"SpeedSignInk", Color{0.05F, 0.05F, 0.05F, 1.0F}},
      {"PickupCash", Color{0.2F, 0.72F, 0.3F, 1.0F}},
      {"PickupCoin", Color{1.0F, 0.8F, 0.15F, 1.0F}},
      {"PickupCup", Color{0.95F, 0.68F, 0.1F, 1.0F}},
      {"PickupDiamond", Color{0.45F, 0.9F, 1.0F, 0.85F}},
      {"PickupGift", Color{0.86F, 0.12F, 0.3F, 1.0F}},
      {"PickupRibbon", Color{1.0F, 0.92F, 0.3F, 1.0F}},
      {"ClothesRed", Color{0.72F, 0.16F, 0.2F, 1.0F}},
      {"BurntBarrel", Color{0.28F, 0.16F, 0.1F, 1.0F}},
      // The endless road: its zombies, road blocks, verges and trees.
      {"ZombieSkin", Color{0.48F, 0.62F, 0.36F, 1.0F}},
      {"ZombieClothes", Color{0.36F, 0.3F, 0.26F, 1.0F}},
      {"RoadBarrier", Color{0.9F, 0.32F, 0.08F, 1.0F}},
      {"RoadVerge", Color{0.3F, 0.42F, 0.2F, 1.0F}},
      {"TreeTrunk", Color{0.35F, 0.24F, 0.14F, 1.0F}},
      {"TreeCrown", Color{0.2F, 0.4F, 0.18F, 1.0F}},
      // The night sky's tint over its texture (see add_night_sky).
      {"NightSky", Color::white()}};
  // Each table row becomes one material of its own, stored under the row's name, and that name is
  // how the rest of the code reaches it. Renaming a row therefore means changing its lookups too,
  // such as those for "TruckBody" and "NightSky". The fourth number of a colour is its alpha: the
  // zones use values such as 0.42 to stay see-through, while solid parts use 1.
  for (const auto& [name, color] : materials) {
    runtime.assets().add(std::make_shared<Material>(name, color));
  }
  // The body is painted by its texture (colours, stickers, the brush), so its material
  // colour stays white and the plain paint is a texture too.
  add_body_looks(runtime.assets());
  add_paint_shop_assets(runtime.assets());
  // A failed lookup gives null, in which case the body step is skipped and the rest of the content
  // still loads.
  if (auto* body = runtime.assets().find_as<Material>("TruckBody")) {
    // Replaces the green that the table gave this material. Left in place, that green would be a
    // second source of colour beside the texture.
    body->color = Color::white();
    // The texture is found by name at this moment, so whatever adds "BodyPlain" has to run
    // earlier; moving this block above the asset calls would leave the lookup with nothing to
    // find.
    body->set_main_texture(runtime.assets().find_as<Texture>("BodyPlain"));
  }
  // Animation clips and controllers of every scene (menu buttons, the HUD's count-down,
  // blackouts), in a fixed order so asset names resolve the same on every machine.
  std::error_code ec;
  // Paths are collected first and loaded afterwards, because they can be sorted only once the
  // whole directory has been read.
  std::vector<std::filesystem::path> animation_files;
  // Passing an error code makes a directory that cannot be opened act as an empty one instead of
  // throwing, so the game then goes on without these clips. Only the directory itself is read, not
  // its subdirectories.
  for (const auto& entry : std::filesystem::directory_iterator(runtime.content_dir() / "animations", ec)) {
    // The comparison is exact and includes the dot: a file ending in ".JSON" is passed over.
    if (entry.path().extension() == ".json") {
      animation_files.push_back(entry.path());
    }
  }
  // A directory iterator returns entries in an unspecified order, which may differ between file
  // systems. Sorting compares the names as text, not as numbers, so "clip10.json" loads before
  // "clip2.json".
  std::sort(animation_files.begin(), animation_files.end());
  for (const auto& file : animation_files) {
    load_animation_file(file, runtime.assets());
  }
  add_menu_sprites(runtime.assets());
  add_mission_sprites(runtime.assets());
  // Has to stay after the material loop, since it looks up "NightSky" to attach the picture.
  add_night_sky(runtime.assets());
  add_parking_gauge_sprite(runtime.assets());
  // The house ads' icons, drawn in code.
  add_house_ad_textures(runtime.assets());

  // The file path is derived from the scene name: "Garage" becomes "scenes/Garage.json". Adding a
  // name to kSceneNames is enough to register a scene, as long as its file follows this pattern,
  // including upper and lower case.
  for (const char* name : kSceneNames) {
    runtime.register_scene(name, SceneRecipe{{std::string("scenes/") + name + ".json"}, nullptr});
  }
}

}  // namespace tr
