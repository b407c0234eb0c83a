#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace tr {

class Runtime;

// A loaded (or loading) scene: its root objects and the templates its files brought.
// While a scene is being built in the background it is not live: its objects receive
// no calls until the runtime activates it.
class Scene {
 public:
  Scene(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] Runtime& runtime() const { return runtime_; }
  [[nodiscard]] bool live() const { return live_; }
  [[nodiscard]] const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }

  // Creates a root object (inactive in hierarchy until the scene is live).
  SceneObject& create_object(std::string name);
  // Adopts a detached object tree as a root.
  void adopt(std::shared_ptr<SceneObject> object);
  // First root with this name, or the object at a '/'-separated path of names.
  [[nodiscard]] SceneObject* find(std::string_view path) const;

  // Templates: detached object trees that are never live themselves; copies of them
  // are placed into the scene.
  void add_template(std::shared_ptr<SceneObject> prototype);
  [[nodiscard]] SceneObject* find_template(std::string_view name) const;

 private:
  friend class Runtime;
  friend class SceneObject;

  std::shared_ptr<SceneObject> release_root(SceneObject* object);

  Runtime& runtime_;
  std::string name_;
  bool live_ = false;
  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<std::shared_ptr<SceneObject>> templates_;
};

}  // namespace tr
