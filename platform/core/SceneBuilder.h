#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace tr {

// What scene code gets while its scene is built: the runtime and the scene (not yet live).
class SceneBuild {
 public:
  SceneBuild(Runtime& runtime, Scene& scene) : runtime_(runtime), scene_(scene) {}
  [[nodiscard]] Runtime& runtime() const { return runtime_; }
  [[nodiscard]] Scene& scene() const { return scene_; }

 private:
  Runtime& runtime_;
  Scene& scene_;
};

// Builds a scene from its recipe in small steps, so that a background load spreads the
// work over several frames: each data file is read and parsed in steps of its own,
// objects are made a batch at a time, then references are resolved and the scene's
// code runs. Bad data is logged and skipped; building always finishes. A data file
// that cannot be read or parsed at all leaves the scene without what it holds: the
// build still finishes, and failure() says why the scene cannot be played.
//
// Data files are JSON:
//   { "include": ["templates/x.json"],          other files to read first
//     "templates": [ OBJECT, ... ],              trees that are copied, never live
//     "objects": [ OBJECT, ... ] }               the scene's root objects
//   OBJECT = { "name", "tag", "layer", "active", "position": [x,y,z],
//              "rotation": [x,y,z] (euler degrees), "scale": [x,y,z],
//              "components": [ { "type": "Name", "enabled": true, "fields": { ... } } ],
//              "children": [ OBJECT, ... ] }
// Vector fields take [x, y, z] or, for 2D values, [x, y]. Reference fields take a path of object names from a root
// ("Canvas/Bar"; inside a template, from the template's root), "template:Name", "asset:Name", or null; button click
// bindings take [{ "target": PATH, "handler": "Type.Handler", "arg": 3 }].
class SceneBuilder {
 public:
  SceneBuilder(Runtime& runtime, Scene& scene, SceneRecipe recipe, int objects_per_step);
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Does one step of work; true once the scene is complete.
  bool step();
  // Share of the work done so far, 0..1, never decreasing.
  [[nodiscard]] float fraction() const { return fraction_; }
  // Empty, or why the scene cannot be built (the first data file that could not be
  // read or parsed).
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  struct Job;
  struct PendingRef;
  enum class Phase { Load, Flatten, Build, Resolve, Code, Done };

  void load_next();
  void flatten();
  void build_batch();
  void resolve();
  void build_object(Job& job);
  void add_component(SceneObject& object, const nlohmann::json& entry, const Job& job);
  void update_fraction();
  void fail(const std::string& reason);

  Runtime& runtime_;
  Scene& scene_;
  SceneRecipe recipe_;
  int objects_per_step_;
  Phase phase_ = Phase::Load;
  std::deque<std::string> to_read_;
  std::vector<std::string> seen_files_;
  std::vector<std::pair<std::string, std::unique_ptr<nlohmann::json>>> docs_;  // file, contents
  std::vector<Job> jobs_;
  std::size_t next_job_ = 0;
  std::vector<PendingRef> refs_;
  std::size_t steps_done_ = 0;
  float fraction_ = 0.0F;
  std::string failure_;
};

}  // namespace tr
