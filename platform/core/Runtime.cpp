/*
 * Drives the game frame by frame: the clock moves first, then starts, physics steps, frame calls,
 * routines, scene loading, destruction and rendering follow in a fixed order. A component enters
 * the walks when it goes live, and its entry is nulled rather than erased when it stops, so a walk
 * under way keeps its indexes. Destroying an object queues it until the end of the frame, while a
 * scene change tears down the old scene's roots on the spot. One scene load can be pending at a
 * time; it is built beside the active scene and then swapped in.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/SceneBuilder.h"

namespace tr {

namespace {
// Runtimes nest like a stack: the constructor saves the previous pointer and the destructor puts
// it back, so they have to be destroyed in reverse order of creation.
Runtime* g_current = nullptr;
// Summed frame durations land a hair off exact multiples of the fixed step.
constexpr double kStepTolerance = 1e-9;
}  // namespace

// The builder is made on *scene and is declared after it, so it is destroyed first.
struct Runtime::PendingLoad {
  std::shared_ptr<SceneLoad> operation;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<SceneBuilder> builder;
  // Keeps the frame that completes the build apart from the one that activates the scene, so a
  // polling loading screen gets to see 0.9.
  bool built = false;
  bool immediate = false;
};

// A second asset with the same name takes the place of the first, and the library gives up its
// share of the old one.
void AssetLibrary::add(std::shared_ptr<Asset> asset) {
  const std::string name = asset->name();
  assets_[name] = std::move(asset);
}

Asset* AssetLibrary::find(std::string_view name) const {
  auto it = assets_.find(name);
  return it != assets_.end() ? it->second.get() : nullptr;
}

// The unnamed empty scene gives objects a place to go before the first load. Both scenes are
// marked live by hand because neither passes through activate().
Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      routines_(time_),
      random_(options_.seed),
      active_(std::make_unique<Scene>(*this, "")),
      survivors_(std::make_unique<Scene>(*this, "Survivors")) {
  active_->live_ = true;
  survivors_->live_ = true;
  previous_ = g_current;
  g_current = this;
}

Runtime::~Runtime() {
  // Tear down while this runtime is still current, so destruction calls can reach it.
  g_current = this;
  pending_load_.reset();
  for (Scene* scene : {active_.get(), survivors_.get()}) {
    // Works on a copy of the root list, since destroy_now detaches each root and runs game code
    // that may change the original.
    const auto roots = scene->roots_;
    for (const auto& root : roots) {
      destroy_now(*root);
    }
  }
  // Routines and systems go after the destruction calls, which can therefore still reach them.
  routines_.clear();
  systems_.clear();
  g_current = previous_;
}

// Needs a running runtime; code that may run without one asks has_current() first.
Runtime& Runtime::current() {
  assert(g_current != nullptr && "no runtime is running");
  return *g_current;
}

bool Runtime::has_current() { return g_current != nullptr; }

// The fallback is one static object for the whole process, so runtimes created without a store
// share it and its contents outlive each of them.
KeyValueStore& Runtime::store() {
  if (options_.store == nullptr) {
    static MemoryStore fallback;
    return fallback;
  }
  return *options_.store;
}

Host& Runtime::host() { return options_.host != nullptr ? *options_.host : default_host_; }

// Negative scales become 0. The new value counts from the next advance(), because the current
// frame's delta is already computed.
void Runtime::set_time_scale(double scale) { time_.scale = std::max(0.0, scale); }

// Hooks run in the order the systems were added, and system<T>() returns the first match in that
// order.
void Runtime::add_system(std::shared_ptr<System> system) { systems_.push_back(std::move(system)); }

bool Runtime::any_system_covers_screen() const {
  return std::any_of(systems_.begin(), systems_.end(), [](const auto& s) { return s->covers_screen(); });
}

int Runtime::web_requests_in_flight() const {
  int count = 0;
  for (const auto& s : systems_) {
    count += s->requests_in_flight();
  }
  return count;
}

// ---------------------------------------------------------------------------------
// The frame.

// The steps are numbered as in docs/architecture.md ("The frame"), whose call tree
// names the functions each one runs.
void Runtime::advance(double real_seconds) {
  // 1. Clock.
  real_seconds = std::max(0.0, real_seconds);
  ++time_.frame_count;
  // The check after input can raise this flag but not lower it, so a panel that closes during
  // input still holds the frame to its end.
  covered_ = any_system_covers_screen();
  time_.unscaled_delta = real_seconds;
  // For example, 0.02 real seconds at scale 0.5 give a delta of 0.01, and 0 under a covering
  // panel; unscaled time gains 0.02 either way.
  time_.delta = covered_ ? 0.0 : real_seconds * time_.scale;
  time_.unscaled_time += real_seconds;
  time_.time += time_.delta;

  // 2. Input.
  for (const auto& system : systems_) {
    system->begin_frame(*this);
  }
  if (!covered_ && any_system_covers_screen()) {
    // This frame's input opened a full-screen panel: the frame is held from here.
    covered_ = true;
    // Takes back what was added to scaled time above. The begin_frame hooks have already run with
    // the original delta.
    time_.time -= time_.delta;
    time_.delta = 0.0;
  }
  // 3. Starts.
  run_starts();

  // 4. Physics steps (each one a start point of its own first, see walk_physics).
  physics_accumulator_ += time_.delta;
  int steps = 0;
  // Time short of a whole step stays for later frames: if the step were 0.02, 0.05 accumulated
  // would run two steps and keep 0.01. The tolerance may leave the accumulator a hair below zero,
  // which the next frame makes up, so no time is gained.
  while (physics_accumulator_ + kStepTolerance >= Time::kFixedStep && steps < Time::kMaxStepsPerFrame) {
    // Component steps come before the systems' own, so what they set is in place when the systems
    // step.
    walk_physics();
    for (const auto& system : systems_) {
      system->physics_step(*this, Time::kFixedStep);
    }
    physics_accumulator_ -= Time::kFixedStep;
    ++steps;
  }
  // Hitting the cap is not enough to drop time: a remainder smaller than one step is kept.
  if (steps == Time::kMaxStepsPerFrame && physics_accumulator_ >= Time::kFixedStep) {
    // A frame this slow drops the backlog rather than spiralling.
    physics_accumulator_ = 0.0;
  }

  // 5. Starts after the physics steps: what a physics step or a trigger handler enabled
  // starts here and gets its first frame call in this same frame.
  run_starts();
  // 6. Frame calls.
  walk_frame();
  // 7. Routines.
  routines_.resume_due();
  // 8. Late systems.
  for (const auto& system : systems_) {
    system->end_frame(*this);
  }
  // 9. Scene load.
  step_pending_load();
  // 10. Destruction.
  flush_destroyed();
  // 11. Rendering.
  for (const auto& system : systems_) {
    // Runs after the scene swap, so a scene activated in this frame is the one the systems find
    // here.
    system->render(*this);
  }
}

void Runtime::run_starts() {
  while (!pending_starts_.empty()) {
    std::vector<Component*> batch;
    // Emptying the list first lets on_start calls queue more components without disturbing this
    // loop; the outer loop picks those up.
    batch.swap(pending_starts_);
    for (Component* c : batch) {
      // Checked again for each component because an earlier on_start may have disabled it. If it
      // was disabled and enabled again it is queued twice, and started_ stops the second call.
      if (c != nullptr && c->live_ && !c->started_ && !c->destroyed_) {
        c->started_ = true;
        c->on_start();
      }
    }
  }
}

namespace {

// Closes the gaps in place, keeps the order and rewrites the stored indexes: [A, null, B] becomes
// [A, B] and B's slot goes from 2 to 1. With a stale slot, disabling B would later null the wrong
// entry.
void compact(std::vector<Component*>& walk, std::size_t Component::*slot) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    if (walk[i] != nullptr) {
      walk[out] = walk[i];
      walk[out]->*slot = out;
      ++out;
    }
  }
  walk.resize(out);
}

}  // namespace

void Runtime::walk_frame() {
  // Components enabled during the walk are appended past this count and wait for the next frame.
  // Indexing is needed because the append may reallocate the vector.
  const std::size_t count = frame_walk_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = frame_walk_[i];
    if (c != nullptr && c->live_ && c->started_) {
      c->on_frame();
    }
  }
  compact(frame_walk_, &Component::frame_slot_);
}

void Runtime::walk_physics() {
  const double frame_delta = time_.delta;
  // Start and physics calls that read the delta get the step length. The frame's value is back
  // before the systems' physics_step, which receives the step as an argument.
  time_.delta = Time::kFixedStep;
  run_starts();
  const std::size_t count = physics_walk_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = physics_walk_[i];
    if (c != nullptr && c->live_ && c->started_) {
      c->on_physics_step();
    }
  }
  compact(physics_walk_, &Component::physics_slot_);
  time_.delta = frame_delta;
}

// ---------------------------------------------------------------------------------
// Lifecycle.

void Runtime::object_activated(SceneObject& object) {
  // Creation and enabled calls may attach components, so the loop runs over a copy and does not
  // visit the newcomers.
  const auto components = object.components_;
  for (const auto& c : components) {
    if (!object.active_in_hierarchy_) {
      return;  // a creation call deactivated the object again
    }
    component_live_changed(*c);
  }
}

// Compares the state a component should be in with live_ and acts on the difference, so a call
// without a change does nothing. Creation and enabled calls run at once; on_start waits for the
// next start point.
void Runtime::component_live_changed(Component& c) {
  const SceneObject* object = c.object_;
  auto should_live = [&] { return c.enabled_ && !c.destroyed_ && object != nullptr && object->active_in_hierarchy_; };
  if (object != nullptr && object->active_in_hierarchy_ && !c.created_ && !c.destroyed_) {
    // Creation comes once, the first time the object is active, enabled or not.
    c.created_ = true;
    // created_ is already set, so a nested call from inside on_creation cannot create the
    // component twice.
    c.on_creation();
  }
  // Worked out after on_creation, which may have disabled the component or its object.
  const bool live = should_live();
  if (live == c.live_) {
    return;
  }
  // Set before the callbacks, so that one which toggles the component again compares against the
  // new state.
  c.live_ = live;
  const TypeInfo& type = c.type();
  if (live) {
    if (type.has_frame()) {
      c.frame_slot_ = frame_walk_.size();
      frame_walk_.push_back(&c);
    }
    if (type.has_physics_step()) {
      c.physics_slot_ = physics_walk_.size();
      physics_walk_.push_back(&c);
    }
    // A component that has started before is not queued again when it is re-enabled.
    if (!c.started_) {
      pending_starts_.push_back(&c);
    }
    c.on_enabled();
  } else {
    if (c.frame_slot_ != SIZE_MAX) {
      // Erasing here would shift the entries under a running walk; compact() removes the null
      // afterwards. SIZE_MAX marks a component that is in no walk.
      frame_walk_[c.frame_slot_] = nullptr;
      c.frame_slot_ = SIZE_MAX;
    }
    if (c.physics_slot_ != SIZE_MAX) {
      physics_walk_[c.physics_slot_] = nullptr;
      c.physics_slot_ = SIZE_MAX;
    }
    std::replace(pending_starts_.begin(), pending_starts_.end(), &c, static_cast<Component*>(nullptr));
    c.on_disabled();
  }
}

// Queuing an object twice is harmless: by the second entry the weak pointer has expired or
// destroyed_ is set.
void Runtime::destroy(SceneObject& object) { pending_destroy_.push_back(object.weak()); }

void Runtime::flush_destroyed() {
  // Destruction calls may queue further objects, so batches are taken until none is left.
  while (!pending_destroy_.empty()) {
    auto batch = std::move(pending_destroy_);
    pending_destroy_.clear();
    for (const auto& weak : batch) {
      if (auto entity = weak.lock()) {
        auto* object = static_cast<SceneObject*>(entity.get());
        if (!object->destroyed_) {
          destroy_now(*object);
        }
      }
    }
  }
}

void Runtime::destroy_now(SceneObject& object) {
  // Keep the tree alive until its calls are done.
  std::shared_ptr<SceneObject> keep = std::static_pointer_cast<SceneObject>(object.shared_from_this());
  std::vector<SceneObject*> tree;
  auto collect = [&](auto&& self, SceneObject& node) -> void {
    tree.push_back(&node);
    for (const auto& child : node.children_) {
      self(self, *child);
    }
  };
  collect(collect, object);
  // Disabled calls first (the whole tree goes inactive), then destruction calls.
  for (SceneObject* node : tree) {
    // The whole tree is marked before any callback runs, so a handler sees its relatives as
    // destroyed too.
    node->destroyed_ = true;
  }
  object.refresh_active(false);
  for (SceneObject* node : tree) {
    for (const auto& c : node->components_) {
      c->destroyed_ = true;
      // Catches components still live after the refresh; with destroyed_ set,
      // component_live_changed can only take them down.
      if (c->live_) {
        component_live_changed(*c);
      }
    }
  }
  for (SceneObject* node : tree) {
    for (const auto& c : node->components_) {
      // A component whose object was never active had no creation call and so gets no destruction
      // call.
      if (c->created_) {
        c->on_destruction();
      }
    }
  }
  object.detach_from_parent();
}

// ---------------------------------------------------------------------------------
// Scenes.

void Runtime::register_scene(std::string name, SceneRecipe recipe) { recipes_[std::move(name)] = std::move(recipe); }

bool Runtime::has_scene(std::string_view name) const { return recipes_.find(name) != recipes_.end(); }

std::vector<std::string> Runtime::scene_names() const {
  std::vector<std::string> names;
  for (const auto& [name, recipe] : recipes_) {
    names.push_back(name);
  }
  return names;
}

std::shared_ptr<SceneLoad> Runtime::load_scene_in_background(std::string_view name) {
  auto it = recipes_.find(name);
  if (it == recipes_.end()) {
    report_error("runtime", "scene \"", name, "\" is not part of the game; nothing loaded");
    return nullptr;
  }
  // The replaced load is discarded with its half-built scene, and a SceneLoad still held for it
  // stays where it was.
  if (pending_load_ != nullptr) {
    log_info("scene load of " + pending_load_->operation->scene_name_ + " replaced by " + std::string(name));
  }
  auto pending = std::make_unique<PendingLoad>();
  pending->operation = std::make_shared<SceneLoad>();
  pending->operation->scene_name_ = std::string(name);
  pending->scene = std::make_unique<Scene>(*this, std::string(name));
  pending->builder = std::make_unique<SceneBuilder>(*this, *pending->scene, it->second, options_.objects_per_load_step);
  pending_load_ = std::move(pending);
  log_info("loading scene " + std::string(name));
  return pending_load_->operation;
}

// Shares the background path; the immediate flag makes the next step_pending_load build everything
// and activate in one go.
bool Runtime::load_scene(std::string_view name) {
  if (load_scene_in_background(name) == nullptr) {
    return false;
  }
  pending_load_->immediate = true;
  return true;
}

bool Runtime::load_scene_now(std::string_view name) {
  if (!load_scene(name)) {
    return false;
  }
  // Compares counts because failure_ keeps the first reason and may already be set from an earlier
  // fault.
  const int failed_before = failures_;
  step_pending_load();
  // Clears objects that the new scene's creation calls queued for destruction, instead of leaving
  // them to the next frame.
  flush_destroyed();
  return failures_ == failed_before;
}

void Runtime::fail(std::string reason) {
  report_error("runtime", "the game cannot go on: ", reason);
  ++failures_;
  if (failure_.empty()) {
    failure_ = std::move(reason);
  }
}

void Runtime::step_pending_load() {
  if (pending_load_ == nullptr) {
    return;
  }
  PendingLoad& load = *pending_load_;
  if (load.immediate) {
    while (!load.builder->step()) {
    }
    finish_pending_load();
    return;
  }
  // Progress is the built fraction scaled to 0.9: half built reads 0.45, fully built 0.9, and the
  // next frame's step activates the scene and sets 1.
  if (!load.built) {
    load.built = load.builder->step();
    // The scene is ready to replace the current one at 0.9; activation ends the load.
    load.operation->progress_ = 0.9F * (load.built ? 1.0F : load.builder->fraction());
    return;
  }
  finish_pending_load();
}

void Runtime::finish_pending_load() {
  // Taken out of the member first, so creation calls during activation can request another load
  // without it being overwritten.
  std::unique_ptr<PendingLoad> load = std::move(pending_load_);
  if (!load->builder->failure().empty()) {
    // The failure is recorded, yet the scene is still activated with what it holds; stopping is up
    // to whoever drives the frame loop.
    fail("scene " + load->operation->scene_name_ + " cannot be built: " + load->builder->failure());
  }
  load->builder.reset();
  load->operation->progress_ = 1.0F;
  load->operation->done_ = true;
  activate(std::move(load->scene));
}

void Runtime::activate(std::unique_ptr<Scene> scene) {
  if (active_ != nullptr) {
    // The old scene is still the active one during its own destruction calls. Survivors are left
    // alone.
    const auto roots = active_->roots_;
    for (const auto& root : roots) {
      if (!root->destroyed_) {
        destroy_now(*root);
      }
    }
  }
  routines_.drop_orphans();
  active_ = std::move(scene);
  log_info("scene " + active_->name() + " loaded");
  active_->live_ = true;
  const auto roots = active_->roots_;
  for (const auto& root : roots) {
    root->refresh_active(true);
  }
  // Comes after the new scene's creation and enabled calls, so their writes precede the
  // checkpoint; on_start calls run later.
  store().checkpoint();
  for (const auto& system : systems_) {
    system->scene_changed(*this);
  }
}

// ---------------------------------------------------------------------------------
// Objects.

namespace {

// Copies the tree without destroyed parts and records which copy stands for which original. Fields
// are not redirected yet, because one may point to an object copied later.
std::shared_ptr<SceneObject> clone_tree(const SceneObject& source, std::map<Entity*, Entity*>& map,
                                        std::vector<Component*>& cloned) {
  auto copy = std::make_shared<SceneObject>(source.name());
  copy->set_tag(source.tag());
  copy->set_layer(source.layer());
  copy->set_active(source.active_self());
  copy->set_local_position(source.local_position());
  copy->set_local_rotation(source.local_rotation());
  copy->set_local_scale(source.local_scale());
  map[const_cast<SceneObject*>(&source)] = copy.get();  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  for (const auto& c : source.components()) {
    if (c->destroyed()) {
      continue;
    }
    std::shared_ptr<Component> dup = c->type().clone(*c);
    map[c.get()] = dup.get();
    cloned.push_back(dup.get());
    copy->attach(std::move(dup));
  }
  for (const auto& child : source.children()) {
    if (!child->destroyed()) {
      copy->add_child(clone_tree(*child, map, cloned));
    }
  }
  return copy;
}

}  // namespace

std::shared_ptr<SceneObject> Runtime::clone_detached(const SceneObject& prototype) {
  std::map<Entity*, Entity*> map;
  std::vector<Component*> cloned;
  std::shared_ptr<SceneObject> copy = clone_tree(prototype, map, cloned);
  const auto remap = [&](Entity* e) -> Entity* {
    auto it = map.find(e);
    // References that lead out of the tree, and null ones, are not in the map and stay as they
    // are.
    return it != map.end() ? it->second : e;
  };
  for (Component* c : cloned) {
    for (const FieldInfo& field : c->type().fields()) {
      field.remap(*c, remap);
    }
  }
  return copy;
}

SceneObject& Runtime::copy_template(const SceneObject& prototype, const Vec3& position, const Quat& rotation,
                                    SceneObject* parent) {
  std::shared_ptr<SceneObject> copy = clone_detached(prototype);
  SceneObject& ref = *copy;
  copy->set_local_position(position);
  copy->set_local_rotation(rotation);
  if (parent != nullptr) {
    parent->add_child(copy);
    // The pose is in world space, so it is set again under the parent. With a plain parent at x =
    // 10 and a wanted x of 12, the local 12 set above would land at 22.
    ref.set_position(position);
    ref.set_rotation(rotation);
  } else {
    active_->adopt(copy);
  }
  return ref;
}

std::vector<SceneObject*> Runtime::all_roots() const {
  std::vector<SceneObject*> out;
  for (const Scene* scene : {active_.get(), survivors_.get()}) {
    for (const auto& root : scene->roots_) {
      // Objects merely queued for destruction are still listed, since destroyed_ is set when the
      // queue is flushed.
      if (!root->destroyed_) {
        out.push_back(root.get());
      }
    }
  }
  return out;
}

}  // namespace tr
