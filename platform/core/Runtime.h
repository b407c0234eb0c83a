#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/BuildSettings.h"
#include "platform/core/Host.h"
#include "platform/core/Input.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tr {

class Runtime;

// Driving control modes of the vehicle kit's on-screen controls.
enum class ControlMode { Buttons = 0, Wheel = 1, Tilt = 2, Joystick = 3 };

// State that carries over from scene to scene outside the profile store.
struct GlobalState {
  bool audio_listener_paused = false;
  int quality_level = 5;
  ControlMode control_mode = ControlMode::Buttons;
  // Seconds before the screen may dim; -1 never sleeps.
  int screen_sleep_timeout = 0;
};

// A service hooked into the frame loop (physics, animation, audio, rendering...).
// Each hook runs at its place in the frame order of docs/architecture.md.
class System {
 public:
  virtual ~System() = default;
  virtual void begin_frame(Runtime& /*runtime*/) {}
  virtual void physics_step(Runtime& /*runtime*/, double /*step*/) {}
  virtual void end_frame(Runtime& /*runtime*/) {}
  virtual void render(Runtime& /*runtime*/) {}
  virtual void scene_changed(Runtime& /*runtime*/) {}
  // Web requests this service has started that have not finished yet (the harness
  // waits for them to settle); services that make none keep the default.
  [[nodiscard]] virtual int requests_in_flight() const { return 0; }
  // A full-screen panel of this service (an ad) covers the game now: the scene under
  // it is held (see Runtime::screen_covered).
  [[nodiscard]] virtual bool covers_screen() const { return false; }
};

// Shared named assets (clips, mixers, sprites, materials) that fields reference as
// "asset:Name" in scene files. Assets live as long as the runtime.
class AssetLibrary {
 public:
  void add(std::shared_ptr<Asset> asset);
  [[nodiscard]] Asset* find(std::string_view name) const;
  template <class T>
  [[nodiscard]] T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }

 private:
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
};

// Called while a scene is built, after its data files: code that adds objects.
class SceneBuild;
using SceneCode = std::function<void(SceneBuild&)>;

// How a named scene is assembled: data files under the content folder, then code.
struct SceneRecipe {
  std::vector<std::string> files;
  SceneCode code;
};

// A background scene load as the game polls it once per frame.
class SceneLoad {
 public:
  [[nodiscard]] float progress() const { return progress_; }
  [[nodiscard]] bool done() const { return done_; }
  [[nodiscard]] const std::string& scene_name() const { return scene_name_; }

 private:
  friend class Runtime;
  friend class SceneBuilder;
  std::string scene_name_;
  float progress_ = 0.0F;
  bool done_ = false;
};

struct RuntimeOptions {
  std::filesystem::path content_dir = "content";
  KeyValueStore* store = nullptr;
  Host* host = nullptr;
  // Objects built per frame by a background scene load.
  int objects_per_load_step = 256;
  // Seeds random(): the same seed and the same input give the same game.
  std::uint32_t seed = 1;
};

// The runtime: owns the scenes, the survivors of scene changes, the component walks,
// the routines, the clock and the services. One runtime is current at a time; the
// game reaches it through Runtime::current().
class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  [[nodiscard]] static Runtime& current();
  [[nodiscard]] static bool has_current();

  // Advances one frame of `real_seconds`, in the documented order.
  void advance(double real_seconds);

  [[nodiscard]] Time& time() { return time_; }
  [[nodiscard]] const Time& time() const { return time_; }
  void set_time_scale(double scale);
  [[nodiscard]] double time_scale() const { return time_.scale; }
  // A service's full-screen panel covers the game this frame, as an ad covers the app
  // on a phone: scaled time stands still (no physics step, no scaled wait, delta 0)
  // and the audio listener is paused, while unscaled time, the frame calls and the
  // game's own time scale and listener pause go on untouched, so the scene comes back
  // exactly as the panel found it, under whatever the game set meanwhile. Read at the
  // frame's start and again after its input, so a panel opened by a click holds that
  // very frame.
  [[nodiscard]] bool screen_covered() const { return covered_; }
  [[nodiscard]] GlobalState& globals() { return globals_; }
  [[nodiscard]] Input& input() { return input_; }
  [[nodiscard]] KeyValueStore& store();
  [[nodiscard]] Host& host();
  [[nodiscard]] TypeRegistry& types() { return types_; }
  [[nodiscard]] AssetLibrary& assets() { return assets_; }
  [[nodiscard]] BuildSettings& build_settings() { return build_settings_; }
  [[nodiscard]] RoutineScheduler& routines() { return routines_; }
  // The one generator every game-affecting random number comes from (directly, or
  // through a generator seeded from it when its owner is made), so that a run is
  // reproduced by its seed and its input. Draw from it on the frame thread only.
  [[nodiscard]] std::mt19937& random() { return random_; }
  [[nodiscard]] std::uint32_t seed() const { return options_.seed; }
  [[nodiscard]] const std::filesystem::path& content_dir() const { return options_.content_dir; }

  void add_system(std::shared_ptr<System> system);
  // Web requests in flight, over every service.
  [[nodiscard]] int web_requests_in_flight() const;
  template <class T>
  [[nodiscard]] T* system() const {
    for (const auto& s : systems_) {
      if (auto* t = dynamic_cast<T*>(s.get())) {
        return t;
      }
    }
    return nullptr;
  }

  // Scenes.
  void register_scene(std::string name, SceneRecipe recipe);
  [[nodiscard]] bool has_scene(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> scene_names() const;
  // Replaces the current scene at the end of this frame. An unknown name logs an
  // error and changes nothing (false).
  bool load_scene(std::string_view name);
  // Builds the scene over the coming frames and replaces the current one when done.
  // An unknown name logs an error, starts nothing and returns null.
  std::shared_ptr<SceneLoad> load_scene_in_background(std::string_view name);
  // Builds and activates a scene right now (start-up, tests). False when the name is
  // unknown or the scene cannot be built (failure() then says why).
  bool load_scene_now(std::string_view name);
  [[nodiscard]] Scene* active_scene() const { return active_.get(); }
  [[nodiscard]] Scene& survivors() { return *survivors_; }
  [[nodiscard]] bool loading() const { return pending_load_ != nullptr; }

  // A fault the game cannot be played on from: a scene that cannot be built (a data
  // file of it unreadable or not JSON), a scene without its player vehicle. Logged;
  // the first reason is kept. Whoever drives the frame loop stops on it with the
  // reason: headless an error line and a non-zero exit, the window a message box.
  void fail(std::string reason);
  [[nodiscard]] const std::string& failure() const { return failure_; }

  // Objects.
  // Copies a template (or any object tree) into the active scene at a world pose: a
  // deep copy with its components and their fields; references that point inside the
  // copied tree point at the copy.
  SceneObject& copy_template(const SceneObject& prototype, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
  // The same deep copy, left detached: a new template for a builder to change and hand
  // to the scene (Scene::add_template). It is in no scene and receives no calls.
  [[nodiscard]] static std::shared_ptr<SceneObject> clone_detached(const SceneObject& prototype);
  // Destroys an object (with its children) at the end of the frame.
  void destroy(SceneObject& object);
  // Every live-scene and survivor root, in scene order (survivors last).
  [[nodiscard]] std::vector<SceneObject*> all_roots() const;

  // Lifecycle bookkeeping used by SceneObject and Component.
  void component_live_changed(Component& component);
  void object_activated(SceneObject& object);

 private:
  struct PendingLoad;
  // Starts every component that became live since the last start point, including
  // those its own on_start calls make live. The frame has a start point before its
  // physics steps, one at the head of each step (walk_physics) and one after them.
  void run_starts();
  // on_frame of the live, started components that were in the walk when it began.
  void walk_frame();
  // One fixed step's start point, then on_physics_step of the live, started
  // components that were in the walk when it began.
  void walk_physics();
  void step_pending_load();
  void finish_pending_load();
  [[nodiscard]] bool any_system_covers_screen() const;
  void activate(std::unique_ptr<Scene> scene);
  void destroy_now(SceneObject& object);
  void flush_destroyed();

  RuntimeOptions options_;
  Time time_;
  GlobalState globals_;
  Input input_;
  TypeRegistry types_;
  AssetLibrary assets_;
  BuildSettings build_settings_;
  RoutineScheduler routines_;
  std::mt19937 random_;
  Host default_host_;
  std::vector<std::shared_ptr<System>> systems_;
  std::map<std::string, SceneRecipe, std::less<>> recipes_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  std::unique_ptr<PendingLoad> pending_load_;
  std::vector<Component*> frame_walk_;
  std::vector<Component*> physics_walk_;
  std::vector<Component*> pending_starts_;
  std::vector<std::weak_ptr<Entity>> pending_destroy_;
  double physics_accumulator_ = 0.0;
  bool covered_ = false;
  Runtime* previous_ = nullptr;
  std::string failure_;
  int failures_ = 0;
};

}  // namespace tr
