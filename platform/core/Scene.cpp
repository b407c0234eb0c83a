/*
 * Keeps a scene's root objects and its template trees, and looks them up by name or path. Roots
 * come in through adopt and leave through release_root, and both call tree_changed once the list
 * is updated. Templates sit in a list of their own that find does not search.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace tr {

// Its roots go with it.
Scene::~Scene() { SceneObject::tree_changed(); }

SceneObject& Scene::create_object(std::string name) {
  auto object = std::make_shared<SceneObject>(std::move(name));
  SceneObject& ref = *object;
  adopt(std::move(object));
  return ref;
}

void Scene::adopt(std::shared_ptr<SceneObject> object) {
  object->parent_ = nullptr;
  object->set_scene_recursive(this);
  SceneObject& ref = *object;
  roots_.push_back(std::move(object));
  SceneObject::tree_changed();
  // Comes last because activation can run lifecycle calls, and these must find the object already
  // listed and linked to this scene.
  ref.refresh_active(live_);
}

SceneObject* Scene::find(std::string_view path) const {
  const auto slash = path.find('/');
  // For "Canvas/Bar" this is "Canvas", and "Bar" is then looked up below that root. Only the first
  // matching root is searched.
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name() == first && !root->destroyed()) {
      return slash == std::string_view::npos ? root.get() : root->find_path(path.substr(slash + 1));
    }
  }
  return nullptr;
}

void Scene::add_template(std::shared_ptr<SceneObject> prototype) { templates_.push_back(std::move(prototype)); }

SceneObject* Scene::find_template(std::string_view name) const {
  for (const auto& t : templates_) {
    if (t->name() == name) {
      return t.get();
    }
  }
  return nullptr;
}

std::shared_ptr<SceneObject> Scene::release_root(SceneObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == object; });
  if (it == roots_.end()) {
    return nullptr;
  }
  std::shared_ptr<SceneObject> self = *it;
  roots_.erase(it);
  SceneObject::tree_changed();
  return self;
}

}  // namespace tr
