#include "platform/desktop/FrontEnd.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/ads/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Elapsed.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"

namespace tr {

namespace {

// A software GL allocates and frees blocks of hundreds of kilobytes to megabytes for
// every frame (its scenes' bins, streamed buffers). With the allocator's defaults, a
// process that never freed a big block maps each one fresh from the kernel and trims the
// heap again, so every frame faults its pages in anew: the heavy stretches of the bench
// route ran half as fast again, and the bare pass with them. Blocks up to 32 MB are kept
// for reuse instead.
void keep_freed_memory_for_the_gl() {
  (void)mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  (void)mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

// Router pointers: the mouse's left button and the first finger are the primary pointer
// (0), the right button the secondary one (1), further fingers 2 and up.
constexpr int kPrimaryPointer = 0;
constexpr int kSecondaryPointer = 1;
constexpr int kFirstExtraFinger = 2;

Key key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_w:
      return Key::W;
    case SDLK_s:
      return Key::S;
    case SDLK_e:
      return Key::E;
    case SDLK_f:
      return Key::F;
    case SDLK_r:
      return Key::R;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_F11:
      return Key::F11;
    case SDLK_F12:
      return Key::F12;
    default:
      return Key::Unknown;
  }
}

float stick(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0F, -1.0F, 1.0F); }

std::optional<GamepadButton> button_of(Uint8 button) {
  switch (static_cast<SDL_GameControllerButton>(button)) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return GamepadButton::DpadRight;
    default:
      return std::nullopt;
  }
}

std::optional<GamepadAxis> axis_of(Uint8 axis) {
  switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return GamepadAxis::TriggerLeft;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return GamepadAxis::TriggerRight;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return GamepadAxis::RightY;
    default:
      return std::nullopt;
  }
}

// A thread with one of the window's GL contexts current on it while it runs.
std::unique_ptr<RenderThread> thread_with_context(Window& window, Window::Context context) {
  return std::make_unique<RenderThread>([&window, context] { (void)window.make_current(context); },
                                        [&window] { (void)window.make_current(Window::Context::None); });
}

}  // namespace

std::unique_ptr<DesktopFrontEnd> DesktopFrontEnd::open(const FrontEndSettings& settings, std::string& error) {
  std::unique_ptr<DesktopFrontEnd> fe(new DesktopFrontEnd());
  fe->settings_ = settings;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL does not start: ") + SDL_GetError();
    return nullptr;
  }
  keep_freed_memory_for_the_gl();
  fe->window_ = Window::open(settings.window, error);
  if (fe->window_ == nullptr) {
    return nullptr;
  }
  std::unique_ptr<FontFace> font;
  for (const char* file :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    std::string why;
    font = FontFace::load(file, why);
    if (font != nullptr) {
      break;
    }
    report_error("renderer", why);
  }
  // The drawing context moves to the GL's own thread; this one keeps the context that
  // shares its textures, for the uploads of the frames it prepares.
  Window* window = fe->window_.get();
  using Drawing = FrontEndSettings::Drawing;
  if (settings.drawing != Drawing::OnTheGameThread && window->shares_textures() &&
      window->make_current(Window::Context::Uploading)) {
    fe->gl_thread_ = thread_with_context(*window, Window::Context::Drawing);
  } else if (!window->make_current(Window::Context::Drawing)) {
    error = std::string("the OpenGL context cannot be made current: ") + SDL_GetError();
    return nullptr;
  }
  fe->run_on_gl([&] { fe->renderer_ = GlRenderer::create(std::move(font), error); });
  if (fe->renderer_ == nullptr) {
    return nullptr;
  }
  if (fe->gl_thread_ != nullptr) {
    // Texels the frame being drawn may still read are changed only once it is done.
    DesktopFrontEnd* self = fe.get();
    fe->renderer_->textures()->set_before_change([self] { self->gl_thread_->wait(); });
    if (settings.drawing == Drawing::OnAGlThreadPresentedApart && window->presents_apart()) {
      fe->present_thread_ = thread_with_context(*window, Window::Context::Presenting);
      fe->present_thread_->call([self, window] { self->presenter_ = std::make_unique<WindowPresenter>(*window); });
      fe->renderer_->scene().set_window_offscreen(true);
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    log_info(std::string("no game controllers: ") + SDL_GetError());
  }
  fe->window_->drawable_size(fe->width_, fe->height_);
  fe->renderer_->set_drawable_size(fe->width_, fe->height_);
  return fe;
}

DesktopFrontEnd::~DesktopFrontEnd() {
  audio_.reset();
  for (auto& [id, controller] : controllers_) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
  }
  controllers_.clear();
  if (renderer_ != nullptr) {
    // The runtime may keep the renderer a while longer; its GL objects go now, while
    // the context exists. Drawing stops with them.
    renderer_->set_enabled(false);
    try {
      // The frame in hand is drawn and presented first (run_on_gl waits for both).
      run_on_gl([this] { renderer_->release_gl(); });
      if (present_thread_ != nullptr) {
        present_thread_->call([this] { presenter_.reset(); });
      }
    } catch (const std::exception& e) {
      report_error("renderer", "freeing the GL's objects failed: ", e.what());
    }
  }
  present_thread_.reset();
  gl_thread_.reset();
  window_.reset();
  SDL_Quit();
}

void DesktopFrontEnd::show_error(const std::string& message) const {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Trash Route cannot go on", message.c_str(),
                               window_ != nullptr ? window_->handle() : nullptr) != 0) {
    report_error("desktop", "the message could not be shown: ", SDL_GetError());
  }
}

void DesktopFrontEnd::attach(Runtime& runtime) {
  router_ = runtime.system<InputRouter>();
  if (router_ == nullptr) {
    auto router = std::make_shared<InputRouter>(runtime);
    router_ = router.get();
    runtime.add_system(std::move(router));
  }
  renderer_->set_ads_overlay(&router_->ads_overlay());
  runtime.add_system(renderer_);
  resize(runtime);
  if (!settings_.sound) {
    return;
  }
  AudioSystem* audio = runtime.system<AudioSystem>();
  if (audio == nullptr) {
    report_error("sound", "the runtime has no audio system; playing silent");
    return;
  }
  std::string error;
  audio_ = AudioDevice::open(*audio, error);
  if (audio_ == nullptr) {
    report_error("sound", error, "; playing silent");
  }
}

void DesktopFrontEnd::resize(Runtime& runtime) {
  window_->drawable_size(width_, height_);
  width_ = std::max(1, width_);
  height_ = std::max(1, height_);
  renderer_->set_drawable_size(width_, height_);
  (void)runtime;
  router_->set_screen_size(Vec2(static_cast<float>(width_), static_cast<float>(height_)));
}

Vec2 DesktopFrontEnd::to_screen(float x_points, float y_points) const {
  int w = 1;
  int h = 1;
  window_->size(w, h);
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, w));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, h));
  // The UI's origin is the bottom-left corner; SDL's the top-left.
  return {x_points * sx, static_cast<float>(height_) - y_points * sy};
}

void DesktopFrontEnd::pointer_down(Runtime& /*runtime*/, const Vec2& at, int pointer) {
  router_->pointer_down(pointer, router_->to_canvas(at));
}

void DesktopFrontEnd::pointer_move(Runtime& /*runtime*/, const Vec2& at, int pointer) {
  router_->pointer_move(pointer, router_->to_canvas(at));
}

void DesktopFrontEnd::pointer_up(Runtime& /*runtime*/, const Vec2& at, int pointer) {
  router_->pointer_up(pointer, router_->to_canvas(at));
}

int DesktopFrontEnd::finger_pointer(std::int64_t finger, bool down) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) {
    return it->second;
  }
  if (!down) {
    return -1;
  }
  int pointer = kPrimaryPointer;
  const auto used = [&](int p) {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == p; });
  };
  if (used(kPrimaryPointer) || router_->pointer_held(kPrimaryPointer)) {
    pointer = kFirstExtraFinger;
    while (used(pointer)) {
      ++pointer;
    }
  }
  fingers_[finger] = pointer;
  return pointer;
}

void DesktopFrontEnd::press_escape(Runtime& /*runtime*/) { router_->press_escape(); }

void DesktopFrontEnd::window_focus_lost(Runtime& /*runtime*/) {
  fingers_.clear();
  router_->focus_lost(settings_.pause_on_focus_loss);
}

void DesktopFrontEnd::pump_events(Runtime& runtime) {
  InputRouter& router = *router_;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != window_->id()) {
          break;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          resize(runtime);
          renderer_->redraw();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          // The window's picture may be gone: the next frame is drawn even if unchanged.
          renderer_->redraw();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          window_focus_lost(runtime);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        const Key key = key_of(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (key == Key::F11 || (key == Key::Enter && alt)) {
          // The window's own business, not the game's.
          if (e.key.repeat == 0) {
            window_->toggle_fullscreen();
          }
        } else if (key != Key::Unknown) {
          router.key_down(key, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0);
        }
        break;
      }
      case SDL_KEYUP:
        if (const Key key = key_of(e.key.keysym.sym); key != Key::Unknown) {
          router.key_up(key);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          const Vec2 at = to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          pointer_move(runtime, at, kPrimaryPointer);
          if (router.pointer_held(kSecondaryPointer)) {
            pointer_move(runtime, at, kSecondaryPointer);
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID &&
            (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)) {
          const Vec2 at = to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          const int pointer = e.button.button == SDL_BUTTON_LEFT ? kPrimaryPointer : kSecondaryPointer;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            pointer_down(runtime, at, pointer);
          } else {
            pointer_up(runtime, at, pointer);
          }
        }
        break;
      case SDL_MOUSEWHEEL:
        router.scroll(e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 at(e.tfinger.x * static_cast<float>(width_), (1.0F - e.tfinger.y) * static_cast<float>(height_));
        const int pointer = finger_pointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (pointer < 0) {
          break;
        }
        if (e.type == SDL_FINGERDOWN) {
          pointer_down(runtime, at, pointer);
        } else if (e.type == SDL_FINGERMOTION) {
          pointer_move(runtime, at, pointer);
        } else {
          pointer_up(runtime, at, pointer);
          fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
          controllers_[id] = c;
          if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) == SDL_TRUE) {
            (void)SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
          }
          log_info(std::string("game controller: ") +
                   (SDL_GameControllerName(c) != nullptr ? SDL_GameControllerName(c) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          controllers_.erase(it);
          router.pad_lost();
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const auto axis = axis_of(e.caxis.axis)) {
          router.set_pad_axis(*axis, stick(e.caxis.value));
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const auto button = button_of(e.cbutton.button)) {
          router.pad_button(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
      case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
          // Roll of the controller from the pull of gravity: 45 degrees is full tilt.
          const float roll = std::atan2(e.csensor.data[0], e.csensor.data[1]);
          router.sensor_tilt(std::clamp(roll / (0.25F * std::numbers::pi_v<float>), -1.0F, 1.0F));
        }
        break;
      default:
        break;
    }
  }
  if (runtime.host().quit_requested()) {
    closed_ = true;
  }
}

void DesktopFrontEnd::frame(Runtime& runtime, double seconds, const std::function<void(Runtime&)>& before_frame) {
  pump_events(runtime);
  if (AudioSystem* audio = runtime.system<AudioSystem>()) {
    // The camera the renderer drew the last frame from is the one heard from; before
    // the first frame, the scene is searched for it.
    const Camera* camera = renderer_->scene().drawn_camera();
    if (camera == nullptr) {
      camera = active_camera(runtime);
    }
    if (camera != nullptr) {
      audio->set_listener(ListenerPose{camera->object().position(), camera->object().rotation()});
    }
  }
  window_->keep_screen_awake(runtime.globals().screen_sleep_timeout == -1);
  if (auto* host = dynamic_cast<DesktopHost*>(&runtime.host())) {
    // An address that did not open says so now.
    host->poll();
  }
  if (before_frame) {
    before_frame(runtime);
  }
  // The game's logic and the renderer's preparation of this frame run while the GL's
  // thread draws the frame before, and the presenting thread puts the one before that on
  // the window. Once the GL's thread is done, this frame is handed over and posted there
  // (draw_frame).
  const auto advance_start = std::chrono::steady_clock::now();
  runtime.advance(seconds);
  advance_seconds_ = seconds_since(advance_start);
  const auto start = std::chrono::steady_clock::now();
  if (gl_thread_ != nullptr) {
    gl_thread_->wait();
    take_gl_times();
  }
  wait_seconds_ = seconds_since(start);
  const bool capture = capture_;
  capture_ = false;
  if (draw_frame(renderer_->hand_over(), capture)) {
    gl_thread_->wait();  // the frame's job read it back
  } else if (capture) {
    run_on_gl([this] {
      renderer_->finish();
      captured_ = renderer_->read_pixels();
    });
  }
  if (capture) {
    captured_width_ = renderer_->width();
    captured_height_ = renderer_->height();
  }
  if (runtime.host().quit_requested()) {
    closed_ = true;
  }
}

// With a presenting thread, the frame is drawn into the window's picture and passed on
// to that thread. Without one, the GL's thread draws the frame's shadow map, then
// presents the frame before (a software GL's swap waits for every pixel of it, which
// its rasteriser threads shade meanwhile), then the frame's 3D pass and UI. Without a
// GL thread, the same runs here and now.
bool DesktopFrontEnd::draw_frame(bool drawing, bool capture) {
  if (!drawing && !unpresented_) {
    return false;
  }
  if (gl_thread_ != nullptr && renderer_->uploads() != finished_uploads_) {
    // What this thread uploaded is in the shared textures before the GL's thread reads it.
    gl.Finish();
    finished_uploads_ = renderer_->uploads();
  }
  if (present_thread_ != nullptr) {
    // Drawn into the window's picture (the held 3D pass and the UI included), then
    // handed to the presenting thread with a fence that says when the GL is done.
    const int width = renderer_->width();
    const int height = renderer_->height();
    gl_thread_->post([this, width, height, capture] {
      (void)renderer_->draw();
      // A held picture is finished onto the window itself, which the presenting thread
      // must be done showing the frame before; it then only swaps.
      const bool onto_window = renderer_->unfinished();
      const auto waiting = std::chrono::steady_clock::now();
      if (onto_window) {
        present_thread_->wait();
      }
      job_hand_on_seconds_ = seconds_since(waiting);
      renderer_->finish();
      if (capture) {
        captured_ = renderer_->read_pixels();
      }
      const glapi::Sync drawn = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      gl.Flush();
      const auto handing = std::chrono::steady_clock::now();
      if (onto_window) {
        present_thread_->post([this, drawn] { presenter_->swap(drawn); });
      } else {
        const glapi::Uint picture = renderer_->scene().window_picture();
        present_thread_->post(
            [this, picture, width, height, drawn] { presenter_->present(picture, width, height, drawn); });
      }
      job_hand_on_seconds_ += seconds_since(handing);
    });
    return capture;
  }
  const bool present_first = unpresented_;
  unpresented_ = drawing;
  auto job = [this, drawing, present_first] {
    job_present_seconds_ = 0.0;
    job_refresh_wait_seconds_ = 0.0;
    const auto present = [this, present_first] {
      if (present_first) {
        const auto start = std::chrono::steady_clock::now();
        renderer_->finish();
        job_refresh_wait_seconds_ = window_->swap_timing_refresh(Window::Context::Drawing);
        job_present_seconds_ = seconds_since(start);
      }
    };
    if (!drawing || !renderer_->draw(present)) {
      present();
    }
  };
  if (gl_thread_ != nullptr) {
    gl_thread_->post(std::move(job));
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  job();
  render_seconds_ = seconds_since(start);
  present_seconds_ = job_present_seconds_;
  busy_seconds_ = std::max(0.0, advance_seconds_ + render_seconds_ - job_refresh_wait_seconds_);
  renderer_->publish();
  return false;
}

bool DesktopFrontEnd::display_paces() const {
  return window_->swaps_wait_for_refresh(present_thread_ != nullptr ? Window::Context::Presenting
                                                                    : Window::Context::Drawing);
}

void DesktopFrontEnd::take_gl_times() {
  render_seconds_ = gl_thread_->last_job_seconds();
  if (present_thread_ != nullptr) {
    present_seconds_ = present_thread_->last_job_seconds();
    busy_seconds_ = std::max({advance_seconds_, render_seconds_ - job_hand_on_seconds_,
                              present_seconds_ - presenter_->refresh_wait_seconds()});
  } else {
    present_seconds_ = job_present_seconds_;
    busy_seconds_ = std::max(advance_seconds_, render_seconds_ - job_refresh_wait_seconds_);
  }
}

void DesktopFrontEnd::wait_for_gl() {
  if (gl_thread_ != nullptr) {
    gl_thread_->wait();
    if (present_thread_ != nullptr) {
      present_thread_->wait();
      presented_frames_ = presenter_->presented();
    }
    take_gl_times();
  }
  renderer_->publish();
}

void DesktopFrontEnd::run_on_gl(const std::function<void()>& job) {
  if (gl_thread_ != nullptr) {
    if (present_thread_ != nullptr && !gl_thread_->on_thread() && !present_thread_->on_thread()) {
      // Nothing else goes to the window while the presenting thread may be at it.
      gl_thread_->wait();
      present_thread_->wait();
    }
    gl_thread_->call(job);
  } else {
    job();
  }
}

void DesktopFrontEnd::finish_gl() {
  run_on_gl([this] {
    renderer_->finish();
    gl.Finish();
  });
}

void DesktopFrontEnd::flush_gl() {
  run_on_gl([] { gl.Flush(); });
}

void DesktopFrontEnd::present() {
  run_on_gl([this] {
    renderer_->finish();
    window_->swap();
  });
  unpresented_ = false;
}

const std::vector<std::uint8_t>& DesktopFrontEnd::captured(int& width, int& height) const {
  width = captured_width_;
  height = captured_height_;
  return captured_;
}

}  // namespace tr
