/*
 * Implements the object tree: parent and child links, the active state and the transforms. Only
 * local transforms are stored, and world values are computed by walking up the parents. The active
 * state in the hierarchy is stored per object and pushed downwards by refresh_active, which also
 * tells the runtime about changes. Code that moves an object links it and sets its scene first,
 * calls tree_changed, and refreshes the active state afterwards.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace tr {

std::atomic<std::uint64_t> SceneObject::tree_version_{0};

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_layer(int layer) {
  if (layer < 0 || layer > 31) {
    report_error("runtime", "object ", name_, ": layer ", layer, " is outside 0..31; kept ", layer_);
    return;
  }
  layer_ = layer;
}

void SceneObject::set_active(bool active) {
  if (active_self_ == active) {
    return;
  }
  active_self_ = active;
  // A root has no parent to ask, so the scene's live state takes that place.
  refresh_active(parent_ != nullptr ? parent_->active_in_hierarchy_ : (scene_ != nullptr && scene_->live()));
}

// Recomputes the stored state and passes a change on to the children. It stops where nothing
// changed, because the objects below depend on this result and their own flags.
void SceneObject::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_ && !destroyed_ && scene_ != nullptr && scene_->live();
  if (now == active_in_hierarchy_) {
    return;
  }
  // Stored before the runtime is told, so lifecycle code that asks sees the new state.
  active_in_hierarchy_ = now;
  Runtime& runtime = scene_->runtime();
  if (now) {
    runtime.object_activated(*this);
  } else {
    for (const auto& component : components_) {
      runtime.component_live_changed(*component);
    }
  }
  // A lifecycle call above may have changed the tree; walk what is there now.
  const auto children = children_;
  for (const auto& child : children) {
    // Skips a child that a lifecycle call has moved elsewhere since the copy was made. The state
    // passed on is read again for each child, as such a call may also have switched this object.
    if (child->parent_ == this) {
      child->refresh_active(active_in_hierarchy_);
    }
  }
}

SceneObject* SceneObject::find_child(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name && !child->destroyed_) {
      return child.get();
    }
  }
  return nullptr;
}

// Goes down one name at a time: "Bar/Fill" finds the child Bar, then its child Fill. An empty path
// gives the object itself, and a missing name ends the walk with null.
SceneObject* SceneObject::find_path(std::string_view path) const {
  const SceneObject* node = this;
  while (!path.empty() && node != nullptr) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    node = node->find_child(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(node);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

std::string SceneObject::path() const { return parent_ != nullptr ? parent_->path() + "/" + name_ : name_; }

SceneObject& SceneObject::add_child(std::string name) {
  return add_child(std::make_shared<SceneObject>(std::move(name)));
}

SceneObject& SceneObject::add_child(std::shared_ptr<SceneObject> child) {
  assert(child->parent_ == nullptr && "adopt only detached trees");
  SceneObject& ref = *child;
  child->parent_ = this;
  child->set_scene_recursive(scene_);
  children_.push_back(std::move(child));
  tree_changed();
  // Last, because activation can run lifecycle calls that look at the tree.
  ref.refresh_active(active_in_hierarchy_);
  return ref;
}

// Unlinks the object and hands over ownership. The object's scene pointer and active state stay as
// they were, so the caller has to bring them up to date.
std::shared_ptr<SceneObject> SceneObject::detach_from_parent() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    // Copied before the erase, which could otherwise destroy the object while this method runs.
    std::shared_ptr<SceneObject> self = *it;
    siblings.erase(it);
    parent_ = nullptr;
    tree_changed();
    return self;
  }
  if (scene_ != nullptr) {
    return scene_->release_root(this);
  }
  // With neither parent nor scene there is no list to leave, but the object must already be owned
  // by a shared_ptr.
  return std::static_pointer_cast<SceneObject>(shared_from_this());
}

// Moves the object while keeping its world position and rotation; the local scale is not adjusted.
// A child at local (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0) becomes a root at
// (11, 0, 0).
void SceneObject::set_parent(SceneObject* parent) {
  if (parent == parent_) {
    return;
  }
  // Starts at the new parent itself, so making an object its own parent is refused too. A cycle
  // would make the walks up the parents endless.
  for (const SceneObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      report_error("runtime", "object ", name_, ": cannot become a child of its own descendant");
      return;
    }
  }
  const Vec3 world_position = position();
  const Quat world_rotation = rotation();
  std::shared_ptr<SceneObject> self = detach_from_parent();
  if (parent != nullptr) {
    parent_ = parent;
    set_scene_recursive(parent->scene_);
    parent->children_.push_back(self);
    tree_changed();
  } else if (scene_ != nullptr) {
    // detach_from_parent leaves scene_ alone, so the object becomes a root of the scene it was
    // already in.
    scene_->adopt(self);
  }
  set_position(world_position);
  set_rotation(world_rotation);
  refresh_active(parent_ != nullptr ? parent_->active_in_hierarchy_ : (scene_ != nullptr && scene_->live()));
}

void SceneObject::set_scene_recursive(Scene* scene) {
  scene_ = scene;
  for (const auto& child : children_) {
    child->set_scene_recursive(scene);
  }
}

glm::mat4 SceneObject::local_matrix() const {
  // Translation * rotation * scale, written out: the rotation's columns scaled, the
  // position in the last column (the renderer builds one per object per frame).
  const glm::mat3 r = glm::mat3_cast(local_rotation_);
  return glm::mat4(glm::vec4(r[0] * local_scale_.x, 0.0F), glm::vec4(r[1] * local_scale_.y, 0.0F),
                   glm::vec4(r[2] * local_scale_.z, 0.0F), glm::vec4(local_position_, 1.0F));
}

// Nothing is cached: each call multiplies the matrices up to the root, so the cost grows with
// depth.
glm::mat4 SceneObject::world_matrix() const {
  return parent_ != nullptr ? parent_->world_matrix() * local_matrix() : local_matrix();
}

// Only the parents' matrices matter here, as an object's own rotation and scale do not move its
// origin.
Vec3 SceneObject::position() const {
  return parent_ != nullptr ? Vec3(parent_->world_matrix() * glm::vec4(local_position_, 1.0F)) : local_position_;
}

void SceneObject::set_position(const Vec3& position) {
  if (parent_ == nullptr) {
    local_position_ = position;
  } else {
    local_position_ = Vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(position, 1.0F));
  }
}

Quat SceneObject::rotation() const {
  // Combines rotations only, leaving scale out, and normalizes so that rounding errors do not
  // build up along the chain.
  return parent_ != nullptr ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

void SceneObject::set_rotation(const Quat& rotation) {
  const Quat r = glm::normalize(rotation);
  local_rotation_ = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
}

void SceneObject::look_at(const Vec3& target, const Vec3& world_up) {
  const Vec3 dir = target - position();
  // A target at the object's own position gives no direction to normalize, so the rotation is
  // kept.
  if (glm::length(dir) < 1e-6F) {
    return;
  }
  const Vec3 f = glm::normalize(dir);
  Vec3 up = world_up;
  // With up nearly parallel to the view direction, the cross product below would be close to zero.
  // Looking along (0, 1, 0) with up (0, 1, 0) switches up to (0, 0, 1), which gives r = (-1, 0, 0)
  // and u = (0, 0, 1).
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999F) {
    up = Vec3(0, 0, 1);
  }
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  // The axes become the columns of the rotation, so the local z axis points at the target.
  set_rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void SceneObject::attach(std::shared_ptr<Component> component) {
  assert(component->object_ == nullptr && "a component belongs to one object");
  component->object_ = this;
  Component& attached = *component;
  components_.push_back(std::move(component));
  tree_changed();
  // On an inactive object nothing is reported now; refresh_active tells the runtime when the
  // object is activated.
  if (active_in_hierarchy_) {
    scene_->runtime().component_live_changed(attached);
  }
}

void SceneObject::mark_survivor() {
  if (destroyed_ || scene_ == nullptr) {
    return;
  }
  Runtime& runtime = scene_->runtime();
  SceneObject* root = this;
  if (parent_ != nullptr) {
    // Only whole trees survive: the object leaves its parent for the survivors.
    log_info("object " + name_ + " leaves its parent to survive scene changes");
  }
  // Set before the early return, so a root already among the survivors is marked as well.
  survivor_ = true;
  if (scene_ == &runtime.survivors() && parent_ == nullptr) {
    return;
  }
  // Read while the old parent is still linked, since detaching changes what the local values mean.
  const Vec3 world_position = position();
  const Quat world_rotation = rotation();
  std::shared_ptr<SceneObject> self = root->detach_from_parent();
  set_scene_recursive(&runtime.survivors());
  // Added to the roots directly and not through adopt, so refresh_active does not run and the
  // active state carries over.
  runtime.survivors().roots_.push_back(self);
  tree_changed();
  set_position(world_position);
  set_rotation(world_rotation);
}

}  // namespace tr
