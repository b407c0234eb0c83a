// The renderer on a virtual X display: the main menu and the gameplay scene drawn
// through the real window, GL context and shaders, then checked against what the
// active camera and the UI layout say should be where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/ads/HouseAds.h"
#include "platform/core/SceneBuilder.h"
#include "platform/desktop/FrontEnd.h"
#include "platform/input/AdsOverlay.h"
#include "platform/render/Camera.h"
#include "platform/render/CullBlock.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextureProjector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"
#include "world/CityBuilder.h"

extern char** environ;

namespace tr {
namespace {

// An Xvfb server of our own; it picks a free display number and tells it on a pipe.
class VirtualDisplay {
 public:
  static std::unique_ptr<VirtualDisplay> start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
      why = std::string("no pipe: ") + std::strerror(errno);
      return nullptr;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ);
    close(fds[1]);
    if (failed != 0) {
      close(fds[0]);
      why = "Xvfb cannot be started (" + std::string(std::strerror(failed)) + "); ./test installs the xvfb package";
      return nullptr;
    }
    std::unique_ptr<VirtualDisplay> display(new VirtualDisplay(pid));
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
      char buffer[16];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
      number.pop_back();
    }
    if (number.empty()) {
      why = "Xvfb started but never reported a display";
      return nullptr;
    }
    display->name_ = ":" + number;
    return display;
  }
  ~VirtualDisplay() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  explicit VirtualDisplay(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::string name_;
};

// A captured window picture; positions from the bottom-left corner like the UI's.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top first

  [[nodiscard]] Vec3 at(int x, int y) const {
    const auto i =
        (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i] / 255.0F, rgba[i + 1] / 255.0F, rgba[i + 2] / 255.0F};
  }
  // The colour where `camera` shows the world point `world`.
  [[nodiscard]] Vec3 seen_at(const Camera& camera, const Vec3& world) const {
    const Vec3 s = camera.world_to_screen(world, Vec2(static_cast<float>(width), static_cast<float>(height)));
    return at(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  void save(const std::string& file) const { (void)write_png(file, width, height, rgba); }
};

// Many different colours and no single colour covering nearly everything.
void expect_not_blank(const Picture& p) {
  std::vector<int> counts(4096, 0);
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
    ++counts[static_cast<std::size_t>((p.rgba[i] >> 4) << 8 | (p.rgba[i + 1] >> 4) << 4 | (p.rgba[i + 2] >> 4))];
  }
  const int total = p.width * p.height;
  int colours = 0;
  int most = 0;
  for (const int c : counts) {
    colours += c > total / 2000 ? 1 : 0;
    most = std::max(most, c);
  }
  EXPECT_GE(colours, 8) << "hardly any colours: a blank or broken frame";
  EXPECT_LT(most, total * 9 / 10) << "one colour covers the picture";
}

// A camera 8 m up and 12 m back looking at the origin, over a 60 m floor.
void add_eye_and_floor(Scene& scene, Material& floor) {
  SceneObject& eye = scene.create_object("Eye");
  eye.set_position(Vec3(0.0F, 8.0F, -12.0F));
  eye.look_at(Vec3(0.0F));
  eye.add_component<Camera>();
  SceneObject& ground = scene.create_object("Floor");
  ground.set_local_scale(Vec3(60.0F, 1.0F, 60.0F));
  auto& r = ground.add_component<MeshRenderer>();
  r.mesh = PrimitiveMesh::Plane;
  r.material = &floor;
}

// A shadow-casting sun up on the -x side, its light pointing at the origin.
void add_sun(Scene& scene) {
  SceneObject& sun = scene.create_object("Sun");
  sun.set_position(Vec3(-1.0F, 2.0F, 0.0F));
  sun.look_at(Vec3(0.0F));
  auto& light = sun.add_component<Light>();
  light.kind = LightKind::Directional;
  light.cast_shadows = true;
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = VirtualDisplay::start(why_).release();
    if (display_ != nullptr) {
      setenv("DISPLAY", display_->name().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (display_ == nullptr) {
      GTEST_SKIP() << "no X server for the renderer test: " << why_;
    }
    data_ = test::scratch_path_for_this_test("render");
    open_game(FrontEndSettings{}.drawing);
  }

  void TearDown() override {
    close_game();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  // A fresh game and window, drawn by the threads `drawing` asks for.
  void open_game(FrontEndSettings::Drawing drawing) {
    std::filesystem::remove_all(data_);
    GameOptions options;
    options.data_dir = data_;
    options.content_dir = TR_TEST_CONTENT_DIR;
    game_ = std::make_unique<Game>(options);
    FrontEndSettings settings;
    settings.window.vsync = false;
    settings.window.resizable = false;
    settings.sound = false;
    settings.drawing = drawing;
    std::string why;
    front_end_ = DesktopFrontEnd::open(settings, why);
    ASSERT_NE(front_end_, nullptr) << why;
  }

  void close_game() {
    front_end_.reset();  // before the game: it serves the game's runtime
    game_.reset();
    hold_ = {};
  }

  Runtime& start(const std::string& scene) {
    EXPECT_TRUE(game_->start(scene));
    front_end_->attach(*game_->runtime());
    return *game_->runtime();
  }

  // Every frame from now on draws at quality `level`, whatever the scenes apply.
  void hold_quality(int level) {
    hold_ = [level](Runtime& r) { (void)set_quality_level(r, level); };
  }

  // Each frame is waited for on the GL's threads, so what a test reads after it (the
  // renderer's figures, the window) is that frame's.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      front_end_->frame(*game_->runtime(), 1.0 / 60.0, hold_);
      front_end_->wait_for_gl();
    }
  }

  Picture shoot(const std::string& file) {
    front_end_->capture_next_frame();
    frames(1);
    Picture p;
    p.rgba = front_end_->captured(p.width, p.height);
    p.save(file);
    return p;
  }

  static VirtualDisplay* display_;
  static std::string why_;
  std::filesystem::path data_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<DesktopFrontEnd> front_end_;
  std::function<void(Runtime&)> hold_;
};

VirtualDisplay* RenderTest::display_ = nullptr;
std::string RenderTest::why_;

TEST_F(RenderTest, drawsTheMainMenu) {
  Runtime& runtime = start("MainMenu");
  frames(30);
  const Picture menu = shoot("main_menu.png");
  ASSERT_EQ(menu.width, 1280);
  ASSERT_EQ(menu.height, 720);
  expect_not_blank(menu);
  // The title's letters are drawn inside its rectangle.
  const Text* title = nullptr;
  for (SceneObject* root : runtime.all_roots()) {
    for (Text* t : root->get_components_in_children<Text>(false)) {
      if (t->text == "Trash Route" && !t->rect().empty()) {
        title = t;
      }
    }
  }
  ASSERT_NE(title, nullptr) << "no title on the main menu";
  const Rect r = title->rect();
  int ink = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Vec3 c = menu.at(x, y);
      ink += c.r > 0.8F && c.g > 0.8F && c.b > 0.8F ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 1500) << "the title has no ink";
}

// At the idle menu, where unchanged frames are skipped, the last frame drawn must still
// reach the screen, not wait for the menu to change: presented by a thread of its own
// as soon as it is drawn, or else by the next frame, skipped or not.
TEST_F(RenderTest, aDrawnFrameReachesTheWindowEvenWhenTheNextOneIsSkipped) {
  start("MainMenu");
  front_end_->renderer().set_skip_unchanged(true);
  int drawn = 0;
  int skipped = 0;
  bool waiting = false;  // the frame before was drawn
  for (int i = 0; i < 120; ++i) {
    frames(1);
    const bool was_skipped = front_end_->renderer().skipped();
    drawn += was_skipped ? 0 : 1;
    skipped += was_skipped ? 1 : 0;
    if (front_end_->presents_apart()) {
      EXPECT_FALSE(front_end_->unpresented()) << "frame " << i;
      EXPECT_EQ(front_end_->presented_frames(), drawn) << "frame " << i << ": a drawn frame was not presented";
    } else if (was_skipped) {
      EXPECT_FALSE(front_end_->unpresented()) << "frame " << i << ": a skipped frame left the last drawn unshown";
      if (waiting) {
        EXPECT_GT(front_end_->present_seconds(), 0.0) << "frame " << i << ": nothing was presented";
      }
    } else {
      EXPECT_TRUE(front_end_->unpresented()) << "frame " << i << ": drawn and presented at once";
    }
    waiting = !was_skipped;
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(skipped, 0) << "the idle menu never skipped a frame";
}

TEST_F(RenderTest, drawsTheCityWhereTheCameraLooks) {
  Runtime& runtime = start("Gameplay");
  hold_quality(5);
  frames(90);
  // Everything stands still from here, so pictures differ only where the test changes
  // something.
  runtime.set_time_scale(0.0);
  frames(2);
  const Picture city = shoot("gameplay.png");
  expect_not_blank(city);
  const Camera* camera = active_camera(runtime);
  ASSERT_NE(camera, nullptr);
  const Vec2 screen(static_cast<float>(city.width), static_cast<float>(city.height));
  auto ray_of = [&](int x, int y) {
    return camera->screen_to_world_ray(Vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F), screen);
  };

  // The sky: painted magenta, it shows only along rays above the horizon.
  auto* settings = runtime.system<RenderSettings>();
  ASSERT_NE(settings, nullptr);
  const SkyMaterial sky = settings->sky();
  SkyMaterial magenta = sky;
  magenta.top = magenta.horizon = magenta.bottom = Color{1.0F, 0.0F, 1.0F, 1.0F};
  settings->set_sky(magenta);
  const Picture painted_sky = shoot("gameplay_sky.png");
  settings->set_sky(sky);
  int sky_pixels = 0;
  int sky_below_horizon = 0;
  for (int y = 0; y < painted_sky.height; ++y) {
    for (int x = 0; x < painted_sky.width; ++x) {
      const Vec3 c = painted_sky.at(x, y);
      if (c.r > 0.97F && c.g < 0.03F && c.b > 0.97F) {
        ++sky_pixels;
        sky_below_horizon += ray_of(x, y).direction.y < -0.02F ? 1 : 0;
      }
    }
  }
  EXPECT_GT(sky_pixels, city.width * city.height / 200) << "no sky in view";
  EXPECT_EQ(sky_below_horizon, 0) << "sky drawn below the horizon";

  // The ground: the road's material turned green changes only pixels whose rays go
  // down to the ground inside the city.
  ASSERT_TRUE(CityBuilder::instance);
  SceneObject* roads = CityBuilder::instance->object().find_path("Ground/Roads");
  ASSERT_NE(roads, nullptr);
  Material* asphalt = roads->get_component<MeshRenderer>()->material.get();
  ASSERT_NE(asphalt, nullptr);
  const Color road_colour = asphalt->color;
  asphalt->color = Color{0.0F, 1.0F, 0.0F, 1.0F};
  const Picture green = shoot("gameplay_ground.png");
  asphalt->color = road_colour;
  const Vec2 half = CityBuilder::instance->plan().half_extent;
  int ground_pixels = 0;
  int ground_misplaced = 0;
  for (int y = 0; y < green.height; ++y) {
    for (int x = 0; x < green.width; ++x) {
      const Vec3 before = city.at(x, y);
      const Vec3 after = green.at(x, y);
      if (after.g - before.g > 0.1F && before.r - after.r > 0.05F) {
        ++ground_pixels;
        const Ray ray = ray_of(x, y);
        const bool down = ray.direction.y < 0.0F;
        const Vec3 hit = down ? ray.at(-ray.origin.y / ray.direction.y) : Vec3(1e9F);
        ground_misplaced += !down || std::abs(hit.x) > half.x || std::abs(hit.z) > half.y ? 1 : 0;
      }
    }
  }
  EXPECT_GT(ground_pixels, city.width * city.height / 20) << "hardly any road in view";
  EXPECT_EQ(ground_misplaced, 0) << "road drawn where the camera sees no ground";

  // The truck: its parts hidden (its lights still shining), the picture changes inside
  // the screen box the parts project to, and hardly anywhere else. Without shadows,
  // so its shadow does not count.
  ASSERT_TRUE(GameplayHandler::instance);
  SceneObject* truck = GameplayHandler::instance->playerCar.get();
  ASSERT_NE(truck, nullptr);
  hold_quality(1);
  const Picture with_truck = shoot("gameplay_truck.png");
  Rect box = Rect::from_min_max(Vec2(1e9F), Vec2(-1e9F));
  int parts = 0;
  for (const MeshRenderer* part : truck->get_components_in_children<MeshRenderer>(false)) {
    const Bounds b = part->world_bounds();
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p{(corner & 1) != 0 ? b.max.x : b.min.x, (corner & 2) != 0 ? b.max.y : b.min.y,
                   (corner & 4) != 0 ? b.max.z : b.min.z};
      const Vec3 s = camera->world_to_screen(p, screen);
      if (s.z > 0.0F) {
        box = Rect::from_min_max(glm::min(box.min(), Vec2(s)), glm::max(box.max(), Vec2(s)));
      }
    }
    ++parts;
  }
  ASSERT_GT(parts, 0) << "the truck has nothing to draw";
  const auto truck_parts = truck->get_components_in_children<MeshRenderer>(false);
  for (MeshRenderer* part : truck_parts) {
    part->visible = false;
  }
  const Picture without_truck = shoot("gameplay_no_truck.png");
  for (MeshRenderer* part : truck_parts) {
    part->visible = true;
  }
  const Rect near_box{box.x - 4.0F, box.y - 4.0F, box.width + 8.0F, box.height + 8.0F};
  int changed = 0;
  int changed_inside = 0;
  for (int y = 0; y < with_truck.height; ++y) {
    for (int x = 0; x < with_truck.width; ++x) {
      const Vec3 d = glm::abs(with_truck.at(x, y) - without_truck.at(x, y));
      if (std::max({d.x, d.y, d.z}) > 0.08F) {
        ++changed;
        changed_inside += near_box.contains(Vec2(static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(changed, static_cast<int>(box.width * box.height * 0.3F)) << "the truck is not where the camera puts it";
  EXPECT_GT(changed_inside, changed * 95 / 100) << "the truck drawn outside its projected box";

  // The HUD's cash counter has ink: its text emptied, its rectangle changes.
  ASSERT_TRUE(GameplayUIManager::instance);
  Text* cash = GameplayUIManager::instance->CashText.get();
  ASSERT_NE(cash, nullptr);
  const Rect r = cash->rect();
  ASSERT_FALSE(r.empty());
  const std::string shown = cash->text;
  ASSERT_FALSE(shown.empty());
  const Picture with_cash = shoot("gameplay_cash.png");
  cash->text.clear();
  const Picture no_cash = shoot("gameplay_no_cash.png");
  cash->text = shown;
  int ink = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(city.height, static_cast<int>(r.y + r.height)); ++y) {
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(city.width, static_cast<int>(r.x + r.width)); ++x) {
      const Vec3 d = glm::abs(with_cash.at(x, y) - no_cash.at(x, y));
      ink += std::max({d.x, d.y, d.z}) > 0.2F ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 20) << "the cash counter \"" << shown << "\" has no ink";
}

TEST_F(RenderTest, escapeAndLostFocusPressThePauseButton) {
  Runtime& runtime = start("Gameplay");
  frames(30);
  ASSERT_TRUE(GameplayUIManager::instance);
  ASSERT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  front_end_->press_escape(runtime);
  frames(1);
  EXPECT_EQ(GameplayUIManager::instance->flow_state(), GameplayUIManager::FlowState::Paused);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
  // Esc again is the pause screen's resume button.
  front_end_->press_escape(runtime);
  frames(1);
  EXPECT_EQ(GameplayUIManager::instance->flow_state(), GameplayUIManager::FlowState::FreeRoaming);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  // Losing the window's focus pauses as the button does; once paused, losing it again
  // changes nothing.
  front_end_->window_focus_lost(runtime);
  frames(1);
  EXPECT_EQ(GameplayUIManager::instance->flow_state(), GameplayUIManager::FlowState::Paused);
  front_end_->window_focus_lost(runtime);
  frames(1);
  EXPECT_EQ(GameplayUIManager::instance->flow_state(), GameplayUIManager::FlowState::Paused);
}

TEST_F(RenderTest, lostFocusLeavesTheGameRunningWhenTheProfileSaysSo) {
  Runtime& runtime = start("Gameplay");
  game_->store().set_int(kIgnoreFocusLossKey, 1);
  frames(10);
  front_end_->window_focus_lost(runtime);
  frames(1);
  ASSERT_TRUE(GameplayUIManager::instance);
  EXPECT_EQ(GameplayUIManager::instance->flow_state(), GameplayUIManager::FlowState::FreeRoaming);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
}

TEST_F(RenderTest, anInterstitialCoversTheGameUntilItsCloseButtonIsPressed) {
  Runtime& runtime = start("Gameplay");
  frames(10);
  auto* ads = runtime.system<HouseAds>();
  ASSERT_NE(ads, nullptr);
  const auto id = ads->mobile().request_interstitial("test-unit", {});
  frames(static_cast<int>(ads->settings().load_delay * 60.0) + 5);
  ASSERT_TRUE(ads->mobile().show_interstitial(id));
  frames(1);
  const Picture panel = shoot("interstitial.png");
  const Vec2 screen(static_cast<float>(panel.width), static_cast<float>(panel.height));
  const AdsPanelLayout layout = layout_ads_panel(ads->showing(), screen);
  // The card is light, the backdrop round it dark, whatever the game shows beneath.
  const Vec2 card = layout.card.center() + Vec2(0.0F, -layout.card.height * 0.05F);
  const Vec3 inside = panel.at(static_cast<int>(layout.card.x + 6.0F), static_cast<int>(card.y));
  const Vec3 outside = panel.at(static_cast<int>(layout.card.x * 0.5F), static_cast<int>(card.y));
  EXPECT_GT(inside.r + inside.g + inside.b, 2.7F);
  EXPECT_LT(outside.r + outside.g + outside.b, 0.9F);
  // A press beside the close button does nothing; one on it closes the ad.
  ASSERT_TRUE(layout.close_shown);
  front_end_->pointer_down(runtime, layout.card.center(), 0);
  front_end_->pointer_up(runtime, layout.card.center(), 0);
  frames(1);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  front_end_->pointer_down(runtime, layout.close.center(), 0);
  front_end_->pointer_up(runtime, layout.close.center(), 0);
  frames(1);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
}

TEST_F(RenderTest, aButtonLightsUpUnderTheMouseAndSinksWhenPressed) {
  Runtime& runtime = start("MainMenu");
  frames(30);
  SceneObject* play = runtime.active_scene()->find("MenuButtonsCanvas/BGPanel/PlayButton");
  ASSERT_NE(play, nullptr);
  const Rect r = play->get_component<Button>()->rect();
  ASSERT_FALSE(r.empty());
  // Away from the button, over it, then held down on it.
  front_end_->pointer_move(runtime, Vec2(20.0F, 20.0F), 0);
  frames(1);
  const Picture normal = shoot("button_normal.png");
  front_end_->pointer_move(runtime, r.center(), 0);
  frames(1);
  const Picture hovered = shoot("button_hovered.png");
  front_end_->pointer_down(runtime, r.center(), 0);
  frames(1);
  const Picture pressed = shoot("button_pressed.png");
  const auto sum = [](const Vec3& c) { return c.r + c.g + c.b; };
  // Inside, clear of the label: lighter under the mouse, darker held down.
  const int ix = static_cast<int>(r.x + r.width * 0.1F);
  const int iy = static_cast<int>(r.y + r.height * 0.5F);
  EXPECT_GT(sum(hovered.at(ix, iy)), sum(normal.at(ix, iy)) + 0.3F);
  EXPECT_LT(sum(pressed.at(ix, iy)), sum(normal.at(ix, iy)) - 0.1F);
  // The hovered button's rim is near white.
  EXPECT_GT(sum(hovered.at(static_cast<int>(r.x + 1.0F), iy)), 2.4F);
  front_end_->pointer_up(runtime, Vec2(20.0F, 20.0F), 0);
  frames(1);
}

// A small stage of our own: a grey floor seen from above at an angle, a projector
// casting a red square onto its middle, and an emitter puffing green particles to
// one side.
TEST_F(RenderTest, drawsParticlesAndProjectedPicturesWhereTheyAre) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.5F, 0.5F, 0.5F, 1.0F});
  auto red = std::make_shared<Material>("Test Projection", Color::white(),
                                        Texture::create("Test Red", 4, 4, Color{1.0F, 0.0F, 0.0F, 1.0F}));
  runtime.assets().add(floor);
  runtime.assets().add(red);
  runtime.register_scene("Stage", SceneRecipe{{}, [&](SceneBuild& build) {
                                                Scene& scene = build.scene();
                                                add_eye_and_floor(scene, *floor);
                                                SceneObject& sun = scene.create_object("Sun");
                                                sun.set_euler_angles(Vec3(60.0F, 0.0F, 0.0F));
                                                sun.add_component<Light>();
                                                SceneObject& lamp = scene.create_object("Projector");
                                                lamp.set_position(Vec3(0.0F, 10.0F, 0.0F));
                                                lamp.set_euler_angles(Vec3(90.0F, 0.0F, 0.0F));
                                                auto& projector = lamp.add_component<TextureProjector>();
                                                projector.material = red.get();
                                                projector.orthographic_size = 2.0F;
                                                SceneObject& puff = scene.create_object("Puff");
                                                puff.set_position(Vec3(-6.0F, 1.0F, 0.0F));
                                                puff.set_euler_angles(Vec3(-90.0F, 0.0F, 0.0F));
                                                auto& emitter = puff.add_component<ParticleEmitter>();
                                                emitter.color = Color{0.0F, 1.0F, 0.0F, 1.0F};
                                                emitter.emission_rate = 60.0F;
                                                emitter.start_speed = 0.5F;
                                                emitter.start_size = 0.8F;
                                                emitter.start_lifetime = 2.0F;
                                              }});
  ASSERT_TRUE(runtime.load_scene_now("Stage"));
  frames(45);
  const Picture stage = shoot("stage.png");
  const Camera* camera = active_camera(runtime);
  ASSERT_NE(camera, nullptr);
  const Vec2 screen(static_cast<float>(stage.width), static_cast<float>(stage.height));
  const Vec3 middle = stage.seen_at(*camera, Vec3(0.0F));
  EXPECT_GT(middle.r, 0.6F);
  EXPECT_LT(middle.g, 0.2F) << "no projected picture where the projector points";
  const Vec3 beside = stage.seen_at(*camera, Vec3(4.0F, 0.0F, 0.0F));
  EXPECT_LT(std::abs(beside.r - beside.g), 0.05F) << "the projection spills past its square";
  // Green particles round the emitter, and nowhere on the other side of the floor.
  const Vec3 at = camera->world_to_screen(Vec3(-6.0F, 1.5F, 0.0F), screen);
  int near = 0;
  int far = 0;
  for (int y = 0; y < stage.height; ++y) {
    for (int x = 0; x < stage.width; ++x) {
      const Vec3 c = stage.at(x, y);
      if (c.g > 0.6F && c.r < 0.45F && c.b < 0.45F) {
        (glm::distance(Vec2(static_cast<float>(x), static_cast<float>(y)), Vec2(at)) < 150.0F ? near : far) += 1;
      }
    }
  }
  EXPECT_GT(near, 100) << "no particles round the emitter";
  EXPECT_EQ(far, 0) << "particles drawn away from the emitter";
}

// Two coloured point lights over a grey floor with no sun: each brightens the floor
// round it in its own colour and nothing beyond its reach, at the levels that draw
// point lights; the lowest levels draw none.
// A quality level and whether it draws point lights.
struct PointLightCase {
  int level;
  bool lit;
};
[[maybe_unused]] inline void PrintTo(const PointLightCase& c, std::ostream* out) { *out << "quality " << c.level; }

class RenderPointLightTest : public RenderTest, public ::testing::WithParamInterface<PointLightCase> {};

TEST_P(RenderPointLightTest, pointLightsShineWithinTheirReachAtTheLevelsThatHaveThem) {
  const PointLightCase& c = GetParam();
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.6F, 0.6F, 0.6F, 1.0F});
  runtime.assets().add(floor);
  runtime.register_scene(
      "Lamps", SceneRecipe{{}, [&](SceneBuild& build) {
                             Scene& scene = build.scene();
                             add_eye_and_floor(scene, *floor);
                             for (const float x : {-4.0F, 4.0F}) {
                               SceneObject& lamp = scene.create_object("Lamp");
                               lamp.set_position(Vec3(x, 1.0F, 0.0F));
                               auto& light = lamp.add_component<Light>();
                               light.kind = LightKind::Point;
                               light.range = 3.0F;
                               light.intensity = 2.0F;
                               light.color = x < 0.0F ? Color{1.0F, 0.0F, 0.0F, 1.0F} : Color{0.0F, 0.0F, 1.0F, 1.0F};
                             }
                           }});
  ASSERT_TRUE(runtime.load_scene_now("Lamps"));
  hold_quality(c.level);
  frames(2);
  const Picture p = shoot("lamps-" + std::to_string(c.level) + ".png");
  const Camera* camera = active_camera(runtime);
  ASSERT_NE(camera, nullptr);
  const Vec3 red = p.seen_at(*camera, Vec3(-4.0F, 0.0F, 0.0F));
  const Vec3 blue = p.seen_at(*camera, Vec3(4.0F, 0.0F, 0.0F));
  const Vec3 between = p.seen_at(*camera, Vec3(0.0F, 0.0F, 0.0F));
  const Vec3 beyond = p.seen_at(*camera, Vec3(0.0F, 0.0F, 5.0F));
  EXPECT_LT(glm::distance(between, beyond), 0.02F) << "light past the lamps' reach";
  if (c.lit) {
    EXPECT_GT(red.r, between.r + 0.2F) << "no red light under the red lamp";
    EXPECT_LT(std::abs(red.b - between.b), 0.02F);
    EXPECT_GT(blue.b, between.b + 0.2F) << "no blue light under the blue lamp";
    EXPECT_LT(std::abs(blue.r - between.r), 0.02F);
  } else {
    EXPECT_LT(glm::distance(red, between), 0.02F) << "a point light at a level that draws none";
    EXPECT_LT(glm::distance(blue, between), 0.02F) << "a point light at a level that draws none";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderPointLightTest,
                         ::testing::Values(PointLightCase{1, false}, PointLightCase{2, true}, PointLightCase{5, true}),
                         [](const ::testing::TestParamInfo<PointLightCase>& info) {
                           return "quality" + std::to_string(info.param.level);
                         });

// Four lamps in a row in view and one behind the camera, nearest it, at Medium: by day
// the two point lights nearest the camera shine, the hidden lamp taking one of them;
// by night (a dim sun) the night's four go to the lamps in view, all of them.
// Day or night, and how many of the four lamps in view shine.
struct DayNightCase {
  const char* name;
  bool night;
  int lit;
};
TR_PRINT_CASE_BY_NAME(DayNightCase)

class RenderNightLampsTest : public RenderTest, public ::testing::WithParamInterface<DayNightCase> {};

TEST_P(RenderNightLampsTest, atNightThePointLightsGoToTheLampsInView) {
  const DayNightCase& c = GetParam();
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Night Floor", Color{0.6F, 0.6F, 0.6F, 1.0F});
  runtime.assets().add(floor);
  Light* sun = nullptr;
  constexpr std::array<float, 4> kRow{-6.0F, -2.0F, 2.0F, 6.0F};
  runtime.register_scene("NightLamps", SceneRecipe{{}, [&](SceneBuild& build) {
                                                     Scene& scene = build.scene();
                                                     add_eye_and_floor(scene, *floor);
                                                     SceneObject& sky = scene.create_object("Sun");
                                                     sky.set_euler_angles(Vec3(60.0F, 30.0F, 0.0F));
                                                     sun = &sky.add_component<Light>();
                                                     const auto lamp = [&](const Vec3& at) {
                                                       SceneObject& o = scene.create_object("Lamp");
                                                       o.set_position(at);
                                                       auto& light = o.add_component<Light>();
                                                       light.kind = LightKind::Point;
                                                       light.range = 1.8F;
                                                       light.intensity = 1.5F;
                                                     };
                                                     for (const float x : kRow) {
                                                       lamp(Vec3(x, 1.0F, 0.0F));
                                                     }
                                                     lamp(Vec3(0.0F, 8.0F, -16.0F));  // behind the eye
                                                   }});
  ASSERT_TRUE(runtime.load_scene_now("NightLamps"));
  ASSERT_NE(sun, nullptr);
  hold_quality(2);
  sun->intensity = c.night ? 0.05F : 0.5F;
  frames(2);
  const Picture p = shoot(std::string("night-lamps-") + c.name + ".png");
  const Camera* camera = active_camera(runtime);
  ASSERT_NE(camera, nullptr);
  const Vec3 between = p.seen_at(*camera, Vec3(0.0F, 0.0F, 0.0F));
  int lit = 0;
  for (const float x : kRow) {
    const Vec3 under = p.seen_at(*camera, Vec3(x, 0.0F, 0.0F));
    lit += under.r > between.r + 0.15F ? 1 : 0;
  }
  EXPECT_EQ(lit, c.lit);
}

INSTANTIATE_TEST_SUITE_P(Times, RenderNightLampsTest,
                         ::testing::Values(DayNightCase{"day", false, 1}, DayNightCase{"night", true, 4}),
                         test::CaseNamer{});

// A pillar under a low sun shining towards +X: its shadow lies on the floor on the
// pillar's +X side. A second pillar and floor stand 200 m along, for a cut.
class RenderSunlitTest : public RenderTest {
 protected:
  Runtime& load_sunlit() {
    Runtime& runtime = start("MainMenu");
    auto floor = std::make_shared<Material>("Test Floor", Color{0.7F, 0.7F, 0.7F, 1.0F});
    runtime.assets().add(floor);
    runtime.register_scene("Sunlit", SceneRecipe{{}, [this, floor](SceneBuild& build) {
                                                   Scene& scene = build.scene();
                                                   add_eye_and_floor(scene, *floor);
                                                   eye = scene.find("Eye");
                                                   SceneObject& far_floor = scene.create_object("Far Floor");
                                                   far_floor.set_position(Vec3(200.0F, 0.0F, 0.0F));
                                                   far_floor.set_local_scale(Vec3(60.0F, 1.0F, 60.0F));
                                                   auto& fr = far_floor.add_component<MeshRenderer>();
                                                   fr.mesh = PrimitiveMesh::Plane;
                                                   fr.material = floor.get();
                                                   add_sun(scene);
                                                   for (const float x : {0.0F, 200.0F}) {
                                                     SceneObject& p = scene.create_object("Pillar");
                                                     p.set_position(Vec3(x, 2.0F, 0.0F));
                                                     p.set_local_scale(Vec3(1.0F, 4.0F, 1.0F));
                                                     auto& r = p.add_component<MeshRenderer>();
                                                     r.mesh = PrimitiveMesh::Box;
                                                     r.material = floor.get();
                                                     pillar = pillar != nullptr ? pillar : &p;
                                                   }
                                                 }});
    EXPECT_TRUE(runtime.load_scene_now("Sunlit"));
    return runtime;
  }

  // How much darker the floor is in the shadow's place than on the pillar's sunny side.
  float darkening(const Picture& p, const Vec3& origin) {
    const Camera* camera = active_camera(*game_->runtime());
    const Vec3 shade = p.seen_at(*camera, origin + Vec3(1.5F, 0.0F, 0.0F));
    const Vec3 sunny = p.seen_at(*camera, origin + Vec3(-1.5F, 0.0F, 0.0F));
    return sunny.g - shade.g;
  }

  SceneObject* pillar = nullptr;
  SceneObject* eye = nullptr;
};

// A quality level and whether it draws shadows.
struct ShadowCase {
  int level;
  bool shadows;
};
[[maybe_unused]] inline void PrintTo(const ShadowCase& c, std::ostream* out) { *out << "quality " << c.level; }

class RenderSunlitLevelTest : public RenderSunlitTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(RenderSunlitLevelTest, theSunShadowsWhatStandsInItsWayAtTheLevelsThatHaveShadows) {
  const ShadowCase& c = GetParam();
  Runtime& runtime = load_sunlit();
  ASSERT_NE(pillar, nullptr);
  ASSERT_NE(eye, nullptr);
  hold_quality(c.level);
  frames(2);
  const Picture p = shoot("sunlit-" + std::to_string(c.level) + ".png");
  const Vec3 beside = p.seen_at(*active_camera(runtime), Vec3(1.5F, 0.0F, 3.0F));
  const Vec3 sunny = p.seen_at(*active_camera(runtime), Vec3(-1.5F, 0.0F, 0.0F));
  EXPECT_LT(glm::distance(beside, sunny), 0.03F) << "shade where nothing stands in the sun's way";
  if (c.shadows) {
    EXPECT_GT(darkening(p, Vec3(0.0F)), 0.1F) << "no shadow behind the pillar";
  } else {
    EXPECT_LT(std::abs(darkening(p, Vec3(0.0F))), 0.03F) << "a shadow at a level without shadows";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderSunlitLevelTest,
                         ::testing::Values(ShadowCase{1, false}, ShadowCase{2, true}, ShadowCase{5, true}),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) {
                           return "quality" + std::to_string(info.param.level);
                         });

// At the highest level, the shadow follows a caster that moves, a frame later at most,
// and the very first frame after a cut to another place shadows what is there.
TEST_F(RenderSunlitTest, theShadowFollowsAMovedCasterAndIsThereOnTheFirstFrameAfterACut) {
  load_sunlit();
  ASSERT_NE(pillar, nullptr);
  ASSERT_NE(eye, nullptr);
  hold_quality(5);
  frames(2);
  (void)shoot("sunlit-5.png");
  pillar->set_position(Vec3(0.0F, 2.0F, 4.0F));
  frames(1);
  Picture p = shoot("sunlit-moved.png");
  EXPECT_LT(std::abs(darkening(p, Vec3(0.0F))), 0.03F) << "the shadow stayed where the pillar was";
  EXPECT_GT(darkening(p, Vec3(0.0F, 0.0F, 4.0F)), 0.1F) << "no shadow where the pillar went";

  eye->set_position(Vec3(200.0F, 8.0F, -12.0F));
  eye->look_at(Vec3(200.0F, 0.0F, 0.0F));
  p = shoot("sunlit-cut.png");
  EXPECT_GT(darkening(p, Vec3(200.0F, 0.0F, 0.0F)), 0.1F) << "the first frame after a cut has no shadow";
}

// The pieces of a city block stand still, so their shadow is kept from frame to frame
// and only what moves is drawn again over it: a moving caster leaves no shadow behind
// in either of the maps the frames take turns with, and a piece of a block that does
// change (moved by an editor, say) has its shadow drawn again.
TEST_F(RenderTest, aBlocksShadowIsKeptWhileWhatMovesIsShadowedWhereItIs) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.7F, 0.7F, 0.7F, 1.0F});
  runtime.assets().add(floor);
  SceneObject* fixed = nullptr;
  SceneObject* moving = nullptr;
  const auto add_pillar = [&](Scene& scene, SceneObject* parent, const Vec3& at) -> SceneObject& {
    SceneObject& p = parent != nullptr ? parent->add_child("Pillar") : scene.create_object("Pillar");
    p.set_position(at);
    p.set_local_scale(Vec3(1.0F, 4.0F, 1.0F));
    auto& r = p.add_component<MeshRenderer>();
    r.mesh = PrimitiveMesh::Box;
    r.material = floor.get();
    return p;
  };
  runtime.register_scene("Sunlit Block", SceneRecipe{{}, [&](SceneBuild& build) {
                                                       Scene& scene = build.scene();
                                                       add_eye_and_floor(scene, *floor);
                                                       add_sun(scene);
                                                       SceneObject& block = scene.create_object("Block");
                                                       block.add_component<CullBlock>();
                                                       fixed = &add_pillar(scene, &block, Vec3(-6.0F, 2.0F, 0.0F));
                                                       moving = &add_pillar(scene, nullptr, Vec3(5.0F, 2.0F, 0.0F));
                                                     }});
  ASSERT_TRUE(runtime.load_scene_now("Sunlit Block"));
  ASSERT_NE(fixed, nullptr);
  ASSERT_NE(moving, nullptr);
  const auto darkening = [&](const Picture& p, const Vec3& origin) {
    const Camera* camera = active_camera(runtime);
    const Vec3 shade = p.seen_at(*camera, origin + Vec3(1.5F, 0.0F, 0.0F));
    const Vec3 sunny = p.seen_at(*camera, origin + Vec3(-1.5F, 0.0F, 0.0F));
    return sunny.g - shade.g;
  };
  hold_quality(2);
  frames(3);
  Picture p = shoot("block-start.png");
  EXPECT_GT(darkening(p, Vec3(-6.0F, 0.0F, 0.0F)), 0.1F) << "no shadow behind the block's pillar";
  EXPECT_GT(darkening(p, Vec3(5.0F, 0.0F, 0.0F)), 0.1F) << "no shadow behind the moving pillar";

  // Two frames after the move, each of the two maps has been drawn since; both must
  // show the moving pillar where it is now, and the block's pillar still.
  moving->set_position(Vec3(5.0F, 2.0F, 5.0F));
  frames(2);
  for (const char* name : {"block-moved-1.png", "block-moved-2.png"}) {
    SCOPED_TRACE(name);
    p = shoot(name);
    EXPECT_LT(std::abs(darkening(p, Vec3(5.0F, 0.0F, 0.0F))), 0.03F) << "the shadow stayed where the pillar was";
    EXPECT_GT(darkening(p, Vec3(5.0F, 0.0F, 5.0F)), 0.1F) << "no shadow where the pillar went";
    EXPECT_GT(darkening(p, Vec3(-6.0F, 0.0F, 0.0F)), 0.1F) << "the block's pillar lost its shadow";
  }

  // A block's piece that moves after all is shadowed where it went, and nowhere else.
  fixed->set_position(Vec3(-6.0F, 2.0F, 5.0F));
  frames(2);
  p = shoot("block-piece-moved.png");
  EXPECT_LT(std::abs(darkening(p, Vec3(-6.0F, 0.0F, 0.0F))), 0.03F) << "the block's old shadow was kept";
  EXPECT_GT(darkening(p, Vec3(-6.0F, 0.0F, 5.0F)), 0.1F) << "no shadow where the block's pillar went";

  // When the block changes, the two maps are drawn afresh and the block's own map only
  // once a map puts back what a moving caster covered: by then it must hold the block
  // as it is. A caster stands between the pillar and where the pillar goes next, and
  // leaves once it has gone there: where the caster stood, the pillar's old shadow must
  // not come back and its new one must be there.
  moving->set_position(Vec3(-6.0F, 2.0F, 6.5F));
  frames(3);
  fixed->set_position(Vec3(-6.0F, 2.0F, 8.0F));
  frames(2);
  moving->set_position(Vec3(5.0F, 2.0F, 0.0F));
  frames(1);
  for (const char* name : {"block-left-1.png", "block-left-2.png"}) {
    SCOPED_TRACE(name);
    p = shoot(name);
    EXPECT_LT(std::abs(darkening(p, Vec3(-6.0F, 0.0F, 5.0F))), 0.03F) << "the block's old shadow came back";
    EXPECT_GT(darkening(p, Vec3(-6.0F, 0.0F, 8.0F)), 0.1F) << "no shadow where the block's pillar went";
    EXPECT_GT(darkening(p, Vec3(5.0F, 0.0F, 0.0F)), 0.1F) << "no shadow where the moving pillar went";
  }
}

// The blocks' shadow is drawn again when they change or the square steps, not when
// traffic comes and goes: with many pieces of the same shape in the block and as many
// moving ones, hiding the moving ones one by one draws the blocks' casters no more.
TEST_F(RenderTest, theBlocksShadowIsNotDrawnAgainWhileOnlyWhatMovesComesAndGoes) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.7F, 0.7F, 0.7F, 1.0F});
  runtime.assets().add(floor);
  std::vector<MeshRenderer*> moving;
  runtime.register_scene(
      "Busy Block", SceneRecipe{{}, [&](SceneBuild& build) {
                                  Scene& scene = build.scene();
                                  add_eye_and_floor(scene, *floor);
                                  add_sun(scene);
                                  SceneObject& block = scene.create_object("Block");
                                  block.add_component<CullBlock>();
                                  for (int i = 0; i < 40; ++i) {
                                    const Vec3 at(static_cast<float>(i % 8) * 2.0F - 8.0F, 0.5F,
                                                  static_cast<float>(i / 8) * 2.0F - 4.0F);
                                    for (const bool fixed : {true, false}) {
                                      SceneObject& p = fixed ? block.add_child("Post") : scene.create_object("Walker");
                                      p.set_position(at + (fixed ? Vec3(0.0F) : Vec3(1.0F, 0.0F, 1.0F)));
                                      auto& r = p.add_component<MeshRenderer>();
                                      r.mesh = PrimitiveMesh::Box;
                                      r.material = floor.get();
                                      if (!fixed) {
                                        moving.push_back(&r);
                                      }
                                    }
                                  }
                                }});
  ASSERT_TRUE(runtime.load_scene_now("Busy Block"));
  ASSERT_EQ(moving.size(), 40U);
  hold_quality(2);
  frames(3);
  for (std::size_t i = 0; i < moving.size(); i += 3) {
    moving[i]->visible = false;
    frames(1);
    EXPECT_FALSE(front_end_->renderer().last_frame().scene.fixed_shadow_drawn) << "after hiding walker " << i;
  }
}

// The renderer keeps its own copy of the scene's tree and makes it again when the tree
// changes shape: what is added, given a mesh, moved under another object, hidden with
// its parent or destroyed shows so in the very next frame, in the scene as a game
// builds it and among the city's blocks alike.
TEST_F(RenderTest, whatTheTreeGainsMovesOrLosesShowsInTheNextFrame) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.7F, 0.7F, 0.7F, 1.0F});
  auto red = std::make_shared<Material>("Test Red", Color{1.0F, 0.0F, 0.0F, 1.0F});
  runtime.assets().add(floor);
  runtime.assets().add(red);
  SceneObject* holder = nullptr;  // nothing to draw in it at first
  SceneObject* shelf = nullptr;   // a block's piece with nothing to draw
  SceneObject* block = nullptr;
  runtime.register_scene("Changing", SceneRecipe{{}, [&](SceneBuild& build) {
                                                   Scene& scene = build.scene();
                                                   add_eye_and_floor(scene, *floor);
                                                   holder = &scene.create_object("Holder");
                                                   holder->add_child("Empty");
                                                   block = &scene.create_object("Block");
                                                   block->add_component<CullBlock>();
                                                   shelf = &block->add_child("Shelf");
                                                 }});
  ASSERT_TRUE(runtime.load_scene_now("Changing"));
  ASSERT_NE(holder, nullptr);
  hold_quality(2);
  frames(2);
  const auto red_at = [&](const Picture& p, const Vec3& at) {
    const Vec3 c = p.seen_at(*active_camera(runtime), at);
    return c.r > 0.2F && c.r > 3.0F * c.g && c.r > 3.0F * c.b;  // no light but the ambient: a dark red
  };
  const auto add_box = [&](SceneObject& parent, const Vec3& at) -> SceneObject& {
    SceneObject& box = parent.add_child("Box");
    box.set_position(at);
    auto& r = box.add_component<MeshRenderer>();
    r.mesh = PrimitiveMesh::Box;
    r.material = red.get();
    return box;
  };
  const Vec3 left(-3.0F, 0.5F, 0.0F);
  const Vec3 right(3.0F, 0.5F, 0.0F);
  Picture p = shoot("tree-start.png");
  ASSERT_FALSE(red_at(p, left));

  SceneObject& box = add_box(*holder, left);
  p = shoot("tree-added.png");
  EXPECT_TRUE(red_at(p, left)) << "a box added under an object with nothing to draw is not drawn";

  SceneObject* empty = holder->find_child("Empty");
  ASSERT_NE(empty, nullptr);
  empty->set_position(right);
  auto& late = empty->add_component<MeshRenderer>();
  late.mesh = PrimitiveMesh::Box;
  late.material = red.get();
  p = shoot("tree-mesh-attached.png");
  EXPECT_TRUE(red_at(p, right)) << "a mesh given to an object that had none is not drawn";

  box.set_parent(empty);
  empty->set_active(false);
  p = shoot("tree-moved-hidden.png");
  EXPECT_FALSE(red_at(p, left)) << "a box moved under a hidden object is still drawn";
  EXPECT_FALSE(red_at(p, right));
  empty->set_active(true);
  p = shoot("tree-shown.png");
  EXPECT_TRUE(red_at(p, left)) << "the moved box keeps its place in the world";

  runtime.destroy(box);
  runtime.destroy(*empty);
  frames(1);
  p = shoot("tree-destroyed.png");
  EXPECT_FALSE(red_at(p, left)) << "a destroyed box is still drawn";
  EXPECT_FALSE(red_at(p, right));

  add_box(*shelf, right);
  p = shoot("tree-block-piece.png");
  EXPECT_TRUE(red_at(p, right)) << "a piece added to a block is not drawn";
}

// Pixels whose colour differs between two pictures of the same size by more than the
// rounding of one step.
int pixels_apart(const Picture& a, const Picture& b) {
  int apart = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])) > 1) {
        ++apart;
        break;
      }
    }
  }
  return apart;
}

// The window shows the same pictures whichever threads draw them (a driver may give
// fewer GL contexts than the game asks for): the menu's UI alone, the sunlit pillar
// drawn straight into the window's picture (Medium) and through the edge filter with
// its UI over a held picture (Ultra).
TEST_F(RenderSunlitTest, theWindowShowsTheSamePicturesWhicheverThreadsDrawThem) {
  using Drawing = FrontEndSettings::Drawing;
  const std::array<Drawing, 3> ways = {Drawing::OnAGlThreadPresentedApart, Drawing::OnAGlThread,
                                       Drawing::OnTheGameThread};
  const std::array<const char*, 3> names = {"apart", "gl-thread", "game-thread"};
  std::array<std::array<Picture, 3>, 3> shots;
  for (std::size_t w = 0; w < ways.size(); ++w) {
    close_game();
    open_game(ways[w]);
    // Never more threads than asked for.
    EXPECT_TRUE(w == 0 || !front_end_->presents_apart()) << names[w];
    EXPECT_TRUE(w < 2 || !front_end_->threaded()) << names[w];
    start("MainMenu");
    frames(5);
    shots[w][0] = shoot(std::string("threads-menu-") + names[w] + ".png");
    close_game();
    open_game(ways[w]);
    (void)load_sunlit();
    for (const int level : {2, 5}) {
      hold_quality(level);
      frames(4);
      shots[w][level == 2 ? 1 : 2] = shoot("threads-sunlit-q" + std::to_string(level) + "-" + names[w] + ".png");
    }
  }
  for (std::size_t w = 1; w < ways.size(); ++w) {
    for (std::size_t shot = 0; shot < 3; ++shot) {
      ASSERT_EQ(shots[w][shot].rgba.size(), shots[0][shot].rgba.size());
      EXPECT_EQ(pixels_apart(shots[w][shot], shots[0][shot]), 0)
          << names[w] << " against " << names[0] << ", picture " << shot;
    }
  }
  expect_not_blank(shots[0][1]);
}

// A frame is drawn on the GL's thread while the game's next frame runs: what that frame
// changes or frees in the scene (a texture painted over, a textured box destroyed with
// its material and texture) must neither reach the frame being drawn half-way nor be
// read by it afterwards, and the change shows in the next frame.
TEST_F(RenderTest, theGameMayChangeAndFreeWhatTheFrameBeingDrawnShows) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{0.7F, 0.7F, 0.7F, 1.0F});
  runtime.assets().add(floor);
  auto painted = Texture::create("Test Paint", 8, 8, Color{1.0F, 0.0F, 0.0F, 1.0F});
  auto paint = std::make_shared<Material>("Test Painted", Color::white(), painted);
  SceneObject* box = nullptr;
  runtime.register_scene("Painted", SceneRecipe{{}, [&](SceneBuild& build) {
                                                  Scene& scene = build.scene();
                                                  add_eye_and_floor(scene, *floor);
                                                  box = &scene.create_object("Box");
                                                  box->set_position(Vec3(0.0F, 0.5F, 0.0F));
                                                  box->set_local_scale(Vec3(3.0F));
                                                  auto& r = box->add_component<MeshRenderer>();
                                                  r.mesh = PrimitiveMesh::Box;
                                                  r.material = paint.get();
                                                }});
  ASSERT_TRUE(runtime.load_scene_now("Painted"));
  ASSERT_NE(box, nullptr);
  hold_quality(2);
  frames(2);
  const Vec3 middle(0.0F, 0.5F, -1.5F);  // the box's face towards the camera
  const auto colour_at = [&](const Picture& p) { return p.seen_at(*active_camera(runtime), middle); };
  Picture p = shoot("changing-red.png");
  EXPECT_GT(colour_at(p).r, 3.0F * colour_at(p).b) << "the box is not drawn red";

  // Painted over while the frame before is still in hand.
  front_end_->frame(runtime, 1.0 / 60.0, hold_);
  for (Rgba8& t : painted->edit_texels()) {
    t = Rgba8{0, 0, 255, 255};
  }
  p = shoot("changing-blue.png");
  EXPECT_GT(colour_at(p).b, 3.0F * colour_at(p).r) << "the box's new paint does not show in the next frame";

  // Destroyed, its material and texture freed, while the frame before is drawn.
  front_end_->frame(runtime, 1.0 / 60.0, hold_);
  runtime.destroy(*box);
  paint.reset();
  painted.reset();
  frames(2);
  p = shoot("changing-gone.png");
  EXPECT_LT(colour_at(p).b, 1.5F * colour_at(p).r) << "the destroyed box is still drawn";
}

// The highest levels put the 3D pass through an edge filter: the steps along a dark
// plate's slanting outline on a light floor are blended, while the plate's and the
// floor's own pixels stay as drawn. The same level with the filter given up (the
// adaptation's first step) draws the steps hard.
TEST_F(RenderTest, theEdgeFilterBlendsTheStepsAlongAnOutlineAndLeavesFlatAreasAsDrawn) {
  Runtime& runtime = start("MainMenu");
  auto floor = std::make_shared<Material>("Test Floor", Color{1.0F, 1.0F, 1.0F, 1.0F});
  auto ink = std::make_shared<Material>("Test Ink", Color{0.0F, 0.0F, 0.0F, 1.0F});
  runtime.assets().add(floor);
  runtime.assets().add(ink);
  runtime.register_scene("Plate", SceneRecipe{{}, [&](SceneBuild& build) {
                                                Scene& scene = build.scene();
                                                add_eye_and_floor(scene, *floor);
                                                SceneObject& plate = scene.create_object("Plate");
                                                plate.set_position(Vec3(0.0F, 0.05F, 0.0F));
                                                plate.set_euler_angles(Vec3(0.0F, 17.0F, 0.0F));
                                                plate.set_local_scale(Vec3(4.0F, 0.1F, 4.0F));
                                                auto& r = plate.add_component<MeshRenderer>();
                                                r.mesh = PrimitiveMesh::Box;
                                                r.material = ink.get();
                                              }});
  ASSERT_TRUE(runtime.load_scene_now("Plate"));
  ASSERT_TRUE(quality_level(5).smooth_edges);
  const auto shoot_at = [&](int steps, const std::string& file) {
    hold_ = [steps](Runtime& r) {
      (void)set_quality_level(r, 5);
      r.globals().quality_steps = steps;
    };
    frames(2);
    return shoot(file);
  };
  const Picture smooth = shoot_at(0, "edges-smoothed.png");
  const Picture hard = shoot_at(1, "edges-hard.png");
  const Camera& camera = *active_camera(runtime);
  // Pixels neither the plate's nor the floor's colour, around the plate.
  const auto between = [&](const Picture& p) {
    const float dark = p.seen_at(camera, Vec3(0.0F, 0.1F, 0.0F)).g;
    const float light = p.seen_at(camera, Vec3(4.5F, 0.0F, 0.0F)).g;
    EXPECT_GT(light - dark, 0.1F) << "the plate does not stand out of the floor";
    const Vec2 size(static_cast<float>(p.width), static_cast<float>(p.height));
    const Vec3 low = camera.world_to_screen(Vec3(0.0F, 0.0F, -4.0F), size);
    const Vec3 high = camera.world_to_screen(Vec3(0.0F, 0.0F, 4.0F), size);
    const Vec3 side = camera.world_to_screen(Vec3(4.0F, 0.0F, -4.0F), size);
    const int x0 = std::max(0, static_cast<int>(2.0F * low.x - side.x));
    const int x1 = std::min(p.width, static_cast<int>(side.x));
    int count = 0;
    for (int y = std::max(0, static_cast<int>(low.y)); y < std::min(p.height, static_cast<int>(high.y)); ++y) {
      for (int x = x0; x < x1; ++x) {
        const float t = (p.at(x, y).g - dark) / (light - dark);
        count += t > 0.2F && t < 0.8F ? 1 : 0;
      }
    }
    return count;
  };
  const int blended = between(smooth);
  const int stepped = between(hard);
  EXPECT_GT(blended, 150) << "the plate's outline is not smoothed";
  EXPECT_GT(blended, 4 * stepped + 40) << "the outline is no smoother with the filter than without";
  for (const Vec3& flat : {Vec3(0.0F, 0.1F, 0.0F), Vec3(1.0F, 0.1F, 1.0F), Vec3(4.5F, 0.0F, 0.0F)}) {
    EXPECT_LT(glm::distance(smooth.seen_at(camera, flat), hard.seen_at(camera, flat)), 0.01F)
        << "the filter changed a flat area at " << flat.x << ", " << flat.z;
  }
}

}  // namespace
}  // namespace tr
