#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace tr {

class Scene;

// A node of a scene: name, tag, layer, active flag, transform, children and
// components. Objects are owned by their parent (roots by their scene); tree changes
// made during a lifecycle call take effect at once, destruction at the end of the frame.
class SceneObject final : public Entity {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] int layer() const { return layer_; }
  void set_layer(int layer);

  // Active flags: the object's own, and whether it and all its ancestors are active
  // inside a loaded scene (only then do its components receive calls).
  [[nodiscard]] bool active_self() const { return active_self_; }
  [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  [[nodiscard]] SceneObject* parent() const { return parent_; }
  [[nodiscard]] const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  [[nodiscard]] SceneObject* find_child(std::string_view name) const;
  // Path of names below this object, separated by '/'.
  [[nodiscard]] SceneObject* find_path(std::string_view path) const;
  [[nodiscard]] std::string path() const;
  // Creates a child object.
  SceneObject& add_child(std::string name);
  // Adopts a detached object tree as the last child, keeping its local pose.
  SceneObject& add_child(std::shared_ptr<SceneObject> child);
  // Moves this object under `parent` (nullptr: to the scene's roots), keeping its world pose.
  void set_parent(SceneObject* parent);
  [[nodiscard]] Scene* scene() const { return scene_; }

  // Transform. Rotation is a unit quaternion; euler angles are in degrees.
  [[nodiscard]] const Vec3& local_position() const { return local_position_; }
  void set_local_position(const Vec3& position) { local_position_ = position; }
  [[nodiscard]] const Quat& local_rotation() const { return local_rotation_; }
  void set_local_rotation(const Quat& rotation) { local_rotation_ = glm::normalize(rotation); }
  [[nodiscard]] const Vec3& local_scale() const { return local_scale_; }
  void set_local_scale(const Vec3& scale) { local_scale_ = scale; }
  [[nodiscard]] Vec3 position() const;
  void set_position(const Vec3& position);
  [[nodiscard]] Quat rotation() const;
  void set_rotation(const Quat& rotation);
  [[nodiscard]] Vec3 euler_angles() const { return euler_degrees_from_quat(rotation()); }
  void set_euler_angles(const Vec3& degrees) { set_rotation(quat_from_euler_degrees(degrees)); }
  [[nodiscard]] Vec3 local_euler_angles() const { return euler_degrees_from_quat(local_rotation_); }
  void set_local_euler_angles(const Vec3& degrees) { set_local_rotation(quat_from_euler_degrees(degrees)); }
  [[nodiscard]] Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  [[nodiscard]] Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  // Turns the object so that its forward axis points at `target`.
  void look_at(const Vec3& target, const Vec3& world_up = Vec3(0, 1, 0));
  [[nodiscard]] glm::mat4 local_matrix() const;
  [[nodiscard]] glm::mat4 world_matrix() const;

  // Components.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  void attach(std::shared_ptr<Component> component);
  [[nodiscard]] const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T>
  [[nodiscard]] T* get_component() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed()) {
        return t;
      }
    }
    return nullptr;
  }
  // Components of type T on this object and its descendants, depth first.
  template <class T>
  [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    collect<T>(out, include_inactive);
    return out;
  }

  // Kept when another scene replaces the current one.
  void mark_survivor();
  [[nodiscard]] bool survivor() const { return survivor_; }
  [[nodiscard]] bool destroyed() const { return destroyed_; }

  // A count that moves whenever any scene's tree changes shape: an object added,
  // moved or removed, a component attached, a scene made or unmade. Transforms and the
  // active and enabled flags do not move it. Whoever keeps a copy of a tree's shape
  // (the renderer's walk) builds it again when the count has moved.
  [[nodiscard]] static std::uint64_t tree_version() { return tree_version_.load(std::memory_order_relaxed); }

 private:
  friend class Runtime;
  friend class Scene;

  template <class T>
  void collect(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) {
      return;
    }
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed()) {
        out.push_back(t);
      }
    }
    for (const auto& child : children_) {
      child->collect<T>(out, include_inactive);
    }
  }
  static void tree_changed() { tree_version_.fetch_add(1, std::memory_order_relaxed); }
  void set_scene_recursive(Scene* scene);
  // Recomputes active_in_hierarchy_ below here and sends creation/enabled/disabled calls.
  void refresh_active(bool parent_active);
  std::shared_ptr<SceneObject> detach_from_parent();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool survivor_ = false;
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Vec3 local_position_{0.0F};
  Quat local_rotation_{1.0F, 0.0F, 0.0F, 0.0F};
  Vec3 local_scale_{1.0F};
  static std::atomic<std::uint64_t> tree_version_;
};

}  // namespace tr
