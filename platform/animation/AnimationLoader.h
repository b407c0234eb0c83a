#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

namespace tr {

class AssetLibrary;

// Reads animation clips and animator controllers from JSON and adds them to `assets`
// as named assets (scene fields reference them as "asset:Name"):
//
//   { "clips": [
//       { "name": "MenuButtonClick", "length": 0.3, "loop": false,
//         "tracks": [
//           { "path": "Icon", "property": "scale",  "keys": [[0, [1, 1, 1]], [0.15, [1.2, 1.2, 1]]] },
//           { "path": "",     "property": "active", "keys": [[0, true]] },
//           { "path": "Fill", "property": "Image.fill_amount", "keys": [[0, 0.0], [0.3, 1.0]] },
//           { "path": "Label", "property": "Text.color", "keys": [[0, [1, 1, 1, 1]], [0.3, [1, 0, 0, 1]]] } ],
//         "events": [ { "time": 0.3, "handler": "MenuBtnAnim.SetBoolToFalse", "arg": 2 } ] } ],
//     "controllers": [
//       { "name": "MenuButton", "default": "Idle", "parameters": { "Clicked": false },
//         "states": [ { "name": "Idle", "clip": "MenuButtonIdle" }, { "name": "Click", "clip": "MenuButtonClick" } ],
//         "transitions": [
//           { "from": "Idle",  "to": "Click", "when": "Clicked", "is": true },
//           { "from": "Click", "to": "Idle",  "when": "Clicked", "is": false },
//           { "from": "*",     "to": "Idle",  "on_finish": true } ] } ] }
//
// Clips: "length" defaults to the last key or event time, "loop" to false. Track
// "path" is a child path below the animator's object (empty or absent: the object
// itself); "property" is position, rotation (euler degrees), scale, active, or
// "Type.field" for a reflected field (keys of numbers, booleans, [r, g, b, a] colours or
// [x, y, z] vectors). Keys are [time, value] pairs. Event "arg" is optional (an
// integer or a string). Controllers: "default" defaults to the first state; "is"
// defaults to true; a transition with "on_finish" is taken once the from-state's clip
// has played to its end; "from" "*" means any state. States name clips of the same
// file or clips already in `assets`.
//
// A malformed entry is logged and skipped; the rest of the file still loads. Returns
// the number of assets added.
int load_animation_clips(const nlohmann::json& document, AssetLibrary& assets);

// Reads and loads one such file; a missing or unparsable file is logged (0).
int load_animation_file(const std::filesystem::path& file, AssetLibrary& assets);

}  // namespace tr
