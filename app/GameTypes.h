#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// Registers every component type scenes and the harness may name.
void register_game_types(TypeRegistry& types);
// Registers the game's scenes and the shared assets they reference.
void register_game_content(Runtime& runtime);

// Scene names of the game.
inline constexpr const char* kStartupScene = "Splash";
// "scene" is the brush painter's (the name the exit panel's garage button loads).
inline constexpr const char* kSceneNames[] = {"Splash",   "MainMenu",    "Garage", "LevelSelection",
                                              "Gameplay", "EndlessRoad", "scene"};

}  // namespace tr
