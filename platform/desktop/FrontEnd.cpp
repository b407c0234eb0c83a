#include "platform/desktop/FrontEnd.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "platform/ads/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/desktop/UiShortcuts.h"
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

// UI pointers: the mouse's left button and the first finger are the primary pointer
// (0), the right button the secondary one (1), further fingers 2 and up.
constexpr int kPrimaryPointer = 0;
constexpr int kSecondaryPointer = 1;
constexpr int kFirstExtraFinger = 2;
// A position no element covers, for releases that must not click anything.
const Vec2 kNowhere{-10000.0F, -10000.0F};
// Seconds a controller's accelerometer keeps the tilt after its last report.
constexpr double kSensorHold = 0.5;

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
    log_error("renderer: " + why);
  }
  fe->renderer_ = GlRenderer::create(std::move(font), error);
  if (fe->renderer_ == nullptr) {
    return nullptr;
  }
  fe->renderer_->set_ads_overlay(&fe->ads_);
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
    renderer_->release_gl();
  }
  window_.reset();
  SDL_Quit();
}

void DesktopFrontEnd::attach(Runtime& runtime) {
  runtime.add_system(renderer_);
  resize(runtime);
  if (!settings_.sound) {
    return;
  }
  AudioSystem* audio = runtime.system<AudioSystem>();
  if (audio == nullptr) {
    log_error("sound: the runtime has no audio system; playing silent");
    return;
  }
  std::string error;
  audio_ = AudioDevice::open(*audio, error);
  if (audio_ == nullptr) {
    log_error(error + "; playing silent");
  }
}

void DesktopFrontEnd::resize(Runtime& runtime) {
  window_->drawable_size(width_, height_);
  width_ = std::max(1, width_);
  height_ = std::max(1, height_);
  renderer_->set_drawable_size(width_, height_);
  if (UiSystem* ui = runtime.system<UiSystem>()) {
    ui->set_screen_size(Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  }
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

void DesktopFrontEnd::pointer_down(Runtime& runtime, const Vec2& at, int pointer) {
  last_pointer_ = at;
  held_[pointer] = true;
  const Vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
  if (HouseAds* ads = runtime.system<HouseAds>(); ads != nullptr && ads_.pointer_down(*ads, at, screen)) {
    ads_held_[pointer] = true;
    return;
  }
  if (UiSystem* ui = runtime.system<UiSystem>()) {
    ui->pointer_down(at, pointer);
  }
}

void DesktopFrontEnd::pointer_move(Runtime& runtime, const Vec2& at, int pointer) {
  if (pointer == kPrimaryPointer) {
    last_pointer_ = at;
  }
  if (ads_held_[pointer]) {
    return;
  }
  if (UiSystem* ui = runtime.system<UiSystem>()) {
    ui->pointer_move(at, pointer);
  }
}

void DesktopFrontEnd::pointer_up(Runtime& runtime, const Vec2& at, int pointer) {
  held_.erase(pointer);
  const Vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
  if (ads_held_[pointer]) {
    ads_held_.erase(pointer);
    if (HouseAds* ads = runtime.system<HouseAds>()) {
      (void)ads_.pointer_up(*ads, at, screen);
    }
    return;
  }
  if (UiSystem* ui = runtime.system<UiSystem>()) {
    ui->pointer_up(at, pointer);
  }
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
  if (used(kPrimaryPointer) || held_.contains(kPrimaryPointer)) {
    pointer = kFirstExtraFinger;
    while (used(pointer)) {
      ++pointer;
    }
  }
  fingers_[finger] = pointer;
  return pointer;
}

void DesktopFrontEnd::press_escape(Runtime& runtime) {
  if (HouseAds* ads = runtime.system<HouseAds>(); ads != nullptr && ads->showing().kind != HouseAds::PanelKind::None) {
    // The ad's own close button, when it may be closed.
    if (ads->showing().can_close) {
      (void)ads->close_showing();
    }
    return;
  }
  const UiSystem* ui = runtime.system<UiSystem>();
  if (ui == nullptr) {
    return;
  }
  if (Button* button = escape_button(*ui)) {
    (void)button->click();
  }
}

void DesktopFrontEnd::window_focus_lost(Runtime& runtime) {
  input_.release_all();
  input_.clear_gamepad();
  // Presses in progress end where nothing can be clicked.
  const std::map<int, bool> held = held_;
  for (const auto& [pointer, down] : held) {
    pointer_up(runtime, kNowhere, pointer);
  }
  fingers_.clear();
  if (!settings_.pause_on_focus_loss || runtime.store().get_int(kIgnoreFocusLossKey) == 1) {
    return;
  }
  const UiSystem* ui = runtime.system<UiSystem>();
  if (Button* pause = ui != nullptr ? shown_button_bound_to(*ui, kPauseHandler) : nullptr) {
    log_info("window lost focus: pausing the game");
    (void)pause->click();
  }
}

void DesktopFrontEnd::pump_events(Runtime& runtime) {
  UiSystem* ui = runtime.system<UiSystem>();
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
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          window_focus_lost(runtime);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        const Key key = key_of(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (e.key.repeat == 0) {
          input_.key_down(key);
        }
        if (key == Key::F11 || (key == Key::Enter && alt)) {
          if (e.key.repeat == 0) {
            window_->toggle_fullscreen();
          }
        } else if (key == Key::Escape && e.key.repeat == 0) {
          press_escape(runtime);
        } else if (key == Key::Enter && ui != nullptr) {
          (void)ui->submit();
        } else if (key == Key::Tab && ui != nullptr) {
          (void)ui->navigate((e.key.keysym.mod & KMOD_SHIFT) != 0 ? NavDirection::Up : NavDirection::Down);
        } else if (ui != nullptr && ui->selected() != nullptr) {
          // With a button selected the arrows move the selection, as in any menu.
          if (key == Key::Up) {
            (void)ui->navigate(NavDirection::Up);
          } else if (key == Key::Down) {
            (void)ui->navigate(NavDirection::Down);
          } else if (key == Key::Left) {
            (void)ui->navigate(NavDirection::Left);
          } else if (key == Key::Right) {
            (void)ui->navigate(NavDirection::Right);
          }
        }
        break;
      }
      case SDL_KEYUP:
        input_.key_up(key_of(e.key.keysym.sym));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          const Vec2 at = to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          const Vec2 before =
              to_screen(static_cast<float>(e.motion.x - e.motion.xrel), static_cast<float>(e.motion.y - e.motion.yrel));
          input_.add_pointer_motion(at.x - before.x, at.y - before.y);
          pointer_move(runtime, at, kPrimaryPointer);
          if (held_.contains(kSecondaryPointer)) {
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
      case SDL_MOUSEWHEEL: {
        const float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F);
        input_.add_wheel(notches);
        if (ui != nullptr) {
          int x = 0;
          int y = 0;
          SDL_GetMouseState(&x, &y);
          ui->scroll(to_screen(static_cast<float>(x), static_cast<float>(y)), notches);
        }
        break;
      }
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
          if (pointer == kPrimaryPointer) {
            input_.add_pointer_motion(e.tfinger.dx * static_cast<float>(width_),
                                      -e.tfinger.dy * static_cast<float>(height_));
          }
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
          input_.clear_gamepad();
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            input_.set_gamepad_axis(GamepadAxis::LeftX, stick(e.caxis.value));
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            input_.set_gamepad_axis(GamepadAxis::LeftY, stick(e.caxis.value));
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            input_.set_gamepad_axis(GamepadAxis::TriggerLeft, stick(e.caxis.value));
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            input_.set_gamepad_axis(GamepadAxis::TriggerRight, stick(e.caxis.value));
            break;
          default:
            break;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        if (button == SDL_CONTROLLER_BUTTON_X) {
          input_.set_gamepad_jump(down);
        } else if (!down) {
          break;
        } else if (button == SDL_CONTROLLER_BUTTON_A && ui != nullptr) {
          (void)ui->submit();
        } else if (button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_START) {
          press_escape(runtime);
        } else if (ui != nullptr) {
          if (button == SDL_CONTROLLER_BUTTON_DPAD_UP) {
            (void)ui->navigate(NavDirection::Up);
          } else if (button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) {
            (void)ui->navigate(NavDirection::Down);
          } else if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) {
            (void)ui->navigate(NavDirection::Left);
          } else if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
            (void)ui->navigate(NavDirection::Right);
          }
        }
        break;
      }
      case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
          // Roll of the controller from the pull of gravity: 45 degrees is full tilt.
          const float roll = std::atan2(e.csensor.data[0], e.csensor.data[1]);
          tilt_ = std::clamp(roll / (0.25F * std::numbers::pi_v<float>), -1.0F, 1.0F);
          tilt_from_sensor_until_ = runtime.time().unscaled_time + kSensorHold;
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
  // Tilt steering without an accelerometer: where the pointer is across the window.
  if (runtime.time().unscaled_time > tilt_from_sensor_until_) {
    tilt_ = std::clamp(last_pointer_.x / static_cast<float>(width_) * 2.0F - 1.0F, -1.0F, 1.0F);
  }
  runtime.input().set_axis("Tilt", tilt_);
  input_.apply(runtime.input());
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
  if (before_frame) {
    before_frame(runtime);
  }
  const auto advance_start = std::chrono::steady_clock::now();
  runtime.advance(seconds);
  advance_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - advance_start).count();
  if (capture_) {
    capture_ = false;
    captured_ = renderer_->read_pixels();
    captured_width_ = renderer_->width();
    captured_height_ = renderer_->height();
  }
  finish_seconds_ = 0.0;
  if (finish_before_present_) {
    const auto finish_start = std::chrono::steady_clock::now();
    gl.Finish();
    finish_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - finish_start).count();
  }
  const auto start = std::chrono::steady_clock::now();
  window_->swap();
  present_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (runtime.host().quit_requested()) {
    closed_ = true;
  }
}

void DesktopFrontEnd::finish_gl() { gl.Finish(); }

const std::vector<std::uint8_t>& DesktopFrontEnd::captured(int& width, int& height) const {
  width = captured_width_;
  height = captured_height_;
  return captured_;
}

}  // namespace tr
