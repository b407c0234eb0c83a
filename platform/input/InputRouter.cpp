#include "platform/input/InputRouter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ads/HouseAds.h"
#include "platform/core/Log.h"
#include "platform/input/UiShortcuts.h"
#include "platform/ui/UiSystem.h"

namespace tr {

namespace {

constexpr int kPrimaryPointer = 0;
constexpr int kSecondaryPointer = 1;
// Unscaled seconds a motion sensor keeps the tilt after its last report.
constexpr double kSensorHold = 0.5;
// A canvas position no element covers, for releases that must not click anything.
const Vec2 kNowhere{-10000.0F, -10000.0F};

struct KeyNaming {
  Key key;
  std::string_view name;
};
constexpr std::array<KeyNaming, 17> kKeyNames{{
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::A, "A"},
    {Key::D, "D"},
    {Key::W, "W"},
    {Key::S, "S"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::R, "R"},
    {Key::Space, "Space"},
    {Key::Escape, "Escape"},
    {Key::Enter, "Enter"},
    {Key::Tab, "Tab"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
}};

constexpr std::array<std::string_view, 6> kPadAxisNames{"LeftX",        "LeftY",  "TriggerLeft",
                                                        "TriggerRight", "RightX", "RightY"};
constexpr std::array<std::string_view, 8> kPadButtonNames{"A",      "B",        "X",        "Start",
                                                          "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view key_name(Key key) {
  for (const KeyNaming& k : kKeyNames) {
    if (k.key == key) {
      return k.name;
    }
  }
  return "Unknown";
}

std::optional<Key> key_from_name(std::string_view name) {
  for (const KeyNaming& k : kKeyNames) {
    if (k.name == name) {
      return k.key;
    }
  }
  return std::nullopt;
}

std::string_view pad_axis_name(GamepadAxis axis) { return kPadAxisNames.at(static_cast<std::size_t>(axis)); }

std::optional<GamepadAxis> pad_axis_from_name(std::string_view name) {
  const auto i = index_of(kPadAxisNames, name);
  return i ? std::optional(static_cast<GamepadAxis>(*i)) : std::nullopt;
}

std::string_view pad_button_name(GamepadButton button) { return kPadButtonNames.at(static_cast<std::size_t>(button)); }

std::optional<GamepadButton> pad_button_from_name(std::string_view name) {
  const auto i = index_of(kPadButtonNames, name);
  return i ? std::optional(static_cast<GamepadButton>(*i)) : std::nullopt;
}

InputRouter::InputRouter(Runtime& runtime) : runtime_(runtime) {}

void InputRouter::set_recorder(Recorder recorder) {
  recorder_ = std::move(recorder);
  axes_after_frame_ = runtime_.input().axes();
}

void InputRouter::feed(const InputEvent& event) {
  if (recorder_) {
    recorder_(runtime_.time().frame_count, event);
  }
  apply(event);
}

void InputRouter::pointer_down(int pointer, const Vec2& at) {
  feed(InputEvent{.pointer = pointer, .at = at, .kind = InputEvent::Kind::PointerDown});
}

void InputRouter::pointer_move(int pointer, const Vec2& at) {
  feed(InputEvent{.pointer = pointer, .at = at, .kind = InputEvent::Kind::PointerMove});
}

void InputRouter::pointer_up(int pointer, const Vec2& at) {
  feed(InputEvent{.pointer = pointer, .at = at, .kind = InputEvent::Kind::PointerUp});
}

void InputRouter::scroll(float notches) { feed(InputEvent{.value = notches, .kind = InputEvent::Kind::Scroll}); }

void InputRouter::key_down(Key key, bool shift, bool repeat) {
  feed(InputEvent{.key = key, .shift = shift, .repeat = repeat, .kind = InputEvent::Kind::KeyDown});
}

void InputRouter::key_up(Key key) { feed(InputEvent{.key = key, .kind = InputEvent::Kind::KeyUp}); }

void InputRouter::set_pad_axis(GamepadAxis axis, float value) {
  feed(InputEvent{.value = value, .pad_axis = axis, .kind = InputEvent::Kind::PadAxis});
}

void InputRouter::pad_button(GamepadButton button, bool down) {
  feed(InputEvent{.button = button, .kind = down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp});
}

void InputRouter::pad_lost() { feed(InputEvent{.kind = InputEvent::Kind::PadLost}); }

void InputRouter::sensor_tilt(float tilt) { feed(InputEvent{.value = tilt, .kind = InputEvent::Kind::Tilt}); }

void InputRouter::focus_lost(bool pause) { feed(InputEvent{.pause = pause, .kind = InputEvent::Kind::FocusLost}); }

void InputRouter::set_screen_size(const Vec2& pixels) {
  feed(InputEvent{.at = pixels, .kind = InputEvent::Kind::ScreenSize});
}

void InputRouter::set_axis(std::string_view name, float value) {
  feed(InputEvent{.value = value, .name = std::string(name), .kind = InputEvent::Kind::Axis});
}

std::optional<Vec2> InputRouter::pointer_position(int pointer) const {
  if (auto it = positions_.find(pointer); it != positions_.end()) {
    return it->second;
  }
  return std::nullopt;
}

Vec2 InputRouter::to_screen(const Vec2& canvas) const {
  return {canvas.x * screen_.x / kCanvasWidth, screen_.y - canvas.y * screen_.y / kCanvasHeight};
}

Vec2 InputRouter::to_canvas(const Vec2& screen) const {
  return {screen.x * kCanvasWidth / std::max(1.0F, screen_.x),
          (screen_.y - screen.y) * kCanvasHeight / std::max(1.0F, screen_.y)};
}

void InputRouter::apply(const InputEvent& e) {
  UiSystem* ui = runtime_.system<UiSystem>();
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      press(e.pointer, e.at);
      break;
    case InputEvent::Kind::PointerMove:
      move(e.pointer, e.at);
      break;
    case InputEvent::Kind::PointerUp:
      release(e.pointer, e.at, false);
      break;
    case InputEvent::Kind::Scroll:
      if (covered()) {
        break;
      }
      map_.add_wheel(e.value);
      if (ui != nullptr) {
        ui->scroll(to_screen(pointer_position(kPrimaryPointer).value_or(Vec2(0.0F))), e.value);
      }
      break;
    case InputEvent::Kind::KeyDown:
      if (!e.repeat) {
        // The keyboard's state is followed under an ad too, so a key still held when
        // it closes drives on; the game hears nothing until then.
        map_.key_down(e.key);
        if (!covered()) {
          runtime_.input().set_key(key_name(e.key), true);
        }
        if (e.key == Key::Escape) {
          press_escape();
        } else if (e.key == Key::Enter && covered()) {
          press_ad_action();
        }
      }
      if (ui == nullptr || covered()) {
        break;
      }
      if (e.key == Key::Enter) {
        (void)ui->submit();
      } else if (e.key == Key::Tab) {
        (void)ui->navigate(e.shift ? NavDirection::Up : NavDirection::Down);
      } else if (ui->selected() != nullptr) {
        // With a button selected the arrows move the selection, as in any menu.
        navigate_with(e.key);
      }
      break;
    case InputEvent::Kind::KeyUp:
      map_.key_up(e.key);
      runtime_.input().set_key(key_name(e.key), false);
      break;
    case InputEvent::Kind::PadAxis:
      map_.set_gamepad_axis(e.pad_axis, e.value);
      break;
    case InputEvent::Kind::PadDown:
    case InputEvent::Kind::PadUp: {
      const bool down = e.kind == InputEvent::Kind::PadDown;
      if (e.button == GamepadButton::X) {
        map_.set_gamepad_jump(down);
      } else if (!down) {
        break;
      } else if (e.button == GamepadButton::B || e.button == GamepadButton::Start) {
        press_escape();
      } else if (covered()) {
        if (e.button == GamepadButton::A) {
          press_ad_action();
        }
      } else if (e.button == GamepadButton::A) {
        if (ui != nullptr) {
          (void)ui->submit();
        }
      } else if (ui != nullptr) {
        static constexpr std::array<NavDirection, 4> kPad{NavDirection::Up, NavDirection::Down, NavDirection::Left,
                                                          NavDirection::Right};
        (void)ui->navigate(
            kPad.at(static_cast<std::size_t>(e.button) - static_cast<std::size_t>(GamepadButton::DpadUp)));
      }
      break;
    }
    case InputEvent::Kind::PadLost:
      map_.clear_gamepad();
      break;
    case InputEvent::Kind::Tilt:
      if (covered()) {
        break;
      }
      tilt_ = std::clamp(e.value, -1.0F, 1.0F);
      tilt_seen_ = true;
      tilt_from_sensor_until_ = runtime_.time().unscaled_time + kSensorHold;
      break;
    case InputEvent::Kind::FocusLost: {
      for (const KeyNaming& k : kKeyNames) {
        runtime_.input().set_key(k.name, false);
      }
      map_.release_all();
      map_.clear_gamepad();
      const std::map<int, bool> held = held_;
      for (const auto& [pointer, down] : held) {
        release(pointer, kNowhere, true);
      }
      if (!e.pause || runtime_.store().get_int(kIgnoreFocusLossKey) == 1) {
        break;
      }
      if (Button* pause = ui != nullptr ? shown_button_bound_to(*ui, kPauseHandler) : nullptr) {
        log_info("window lost focus: pausing the game");
        (void)pause->click();
      }
      break;
    }
    case InputEvent::Kind::ScreenSize:
      screen_ = Vec2(std::max(1.0F, e.at.x), std::max(1.0F, e.at.y));
      if (ui != nullptr) {
        ui->set_screen_size(screen_);
      }
      break;
    case InputEvent::Kind::Axis:
      runtime_.input().set_axis(e.name, e.value);
      break;
  }
}

void InputRouter::navigate_with(Key key) {
  UiSystem* ui = runtime_.system<UiSystem>();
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

void InputRouter::press(int pointer, const Vec2& at) {
  positions_[pointer] = at;
  if (pointer == kPrimaryPointer) {
    tilt_seen_ = true;
  }
  held_[pointer] = true;
  const Vec2 screen_at = to_screen(at);
  if (HouseAds* ads = runtime_.system<HouseAds>(); ads != nullptr && ads_.pointer_down(*ads, screen_at, screen_)) {
    ads_held_[pointer] = true;
    return;
  }
  if (covered()) {
    // Another service's panel covers the game: the press is not the game's either.
    ads_held_[pointer] = true;
    return;
  }
  if (pointer == kPrimaryPointer) {
    primary_pressed_ = true;
  } else if (pointer == kSecondaryPointer) {
    secondary_pressed_ = true;
  }
  if (UiSystem* ui = runtime_.system<UiSystem>()) {
    ui->pointer_down(screen_at, pointer);
  }
}

void InputRouter::move(int pointer, const Vec2& at) {
  if (covered()) {
    // Under an ad the pointer moves nothing of the game (no camera drag, no hover).
    positions_[pointer] = at;
    return;
  }
  if (pointer == kPrimaryPointer) {
    if (const auto before = pointer_position(pointer)) {
      // Canvas y grows downwards; the pointer axes grow upwards.
      map_.add_pointer_motion(at.x - before->x, before->y - at.y);
    }
    tilt_seen_ = true;
  }
  positions_[pointer] = at;
  if (ads_held_[pointer]) {
    return;
  }
  if (UiSystem* ui = runtime_.system<UiSystem>()) {
    ui->pointer_move(to_screen(at), pointer);
  }
}

void InputRouter::release(int pointer, const Vec2& at, bool nowhere) {
  if (!nowhere) {
    positions_[pointer] = at;
  }
  held_.erase(pointer);
  // The overlay and the UI hit-test screen pixels: a release "nowhere" stays off-screen.
  const Vec2 screen_at = nowhere ? kNowhere : to_screen(at);
  if (ads_held_[pointer]) {
    ads_held_.erase(pointer);
    if (HouseAds* ads = runtime_.system<HouseAds>()) {
      (void)ads_.pointer_up(*ads, screen_at, screen_);
    }
    return;
  }
  if (pointer == kPrimaryPointer) {
    primary_released_ = true;
  } else if (pointer == kSecondaryPointer) {
    secondary_released_ = true;
  }
  if (UiSystem* ui = runtime_.system<UiSystem>()) {
    ui->pointer_up(screen_at, pointer);
  }
}

bool InputRouter::covered() const { return runtime_.screen_covered() || ads_showing(); }

bool InputRouter::ads_showing() const {
  const HouseAds* ads = runtime_.system<HouseAds>();
  return ads != nullptr && ads->showing().kind != HouseAds::PanelKind::None;
}

void InputRouter::press_ad_action() {
  if (HouseAds* ads = runtime_.system<HouseAds>()) {
    (void)ads->open_showing_action();
  }
}

void InputRouter::take_from_game() {
  // What the game held when the panel came: presses end where nothing is clicked (their
  // release later belongs to no one), the hover goes, and the world's button lets go.
  UiSystem* ui = runtime_.system<UiSystem>();
  for (const auto& [pointer, down] : held_) {
    if (!ads_held_[pointer]) {
      ads_held_[pointer] = true;
      if (ui != nullptr) {
        ui->pointer_up(kNowhere, pointer);
      }
    }
  }
  if (ui != nullptr) {
    ui->pointer_move(kNowhere, kPrimaryPointer);
  }
  primary_pressed_ = false;
  primary_released_ = false;
}

void InputRouter::press_escape() {
  if (HouseAds* ads = runtime_.system<HouseAds>(); ads != nullptr && ads->showing().kind != HouseAds::PanelKind::None) {
    // The ad's own close button, when it may be closed.
    if (ads->showing().can_close) {
      (void)ads->close_showing();
    }
    return;
  }
  const UiSystem* ui = runtime_.system<UiSystem>();
  if (ui == nullptr) {
    return;
  }
  if (Button* button = escape_button(*ui)) {
    (void)button->click();
  }
}

void InputRouter::write_tilt(Runtime& runtime) {
  if (!tilt_seen_) {
    // Nothing has steered yet: "Tilt" stays whatever the harness or the game holds.
    return;
  }
  if (runtime.time().unscaled_time > tilt_from_sensor_until_) {
    // Tilt steering without a sensor: where the pointer is across the screen.
    const float x = pointer_position(kPrimaryPointer).value_or(Vec2(kCanvasWidth * 0.5F)).x;
    tilt_ = std::clamp(x / kCanvasWidth * 2.0F - 1.0F, -1.0F, 1.0F);
  }
  if (tilt_written_ != tilt_) {
    runtime.input().set_axis("Tilt", tilt_);
    tilt_written_ = tilt_;
  }
}

void InputRouter::begin_frame(Runtime& runtime) {
  if (recorder_) {
    // Axes written between frames by anything but the router are input too: they are
    // recorded as of the frame they were written before.
    const std::uint64_t frame = runtime.time().frame_count - 1;
    for (const auto& [name, value] : runtime.input().axes()) {
      const auto it = axes_after_frame_.find(name);
      if (it == axes_after_frame_.end() || it->second != value) {
        recorder_(frame, InputEvent{.value = value, .name = name, .kind = InputEvent::Kind::Axis});
      }
    }
  }
  const bool covered_now = covered();
  if (covered_now && !was_covered_) {
    take_from_game();
  } else if (!covered_now && was_covered_) {
    // The keys as they are held now, whatever went down while the ad showed.
    for (const KeyNaming& k : kKeyNames) {
      runtime.input().set_key(k.name, map_.held(k.key));
    }
  }
  was_covered_ = covered_now;
  if (covered_now) {
    // The ad has the input: the game's axes stay as the ad found them, and what the
    // devices do meanwhile is theirs (the held keys apply again once it has gone).
    map_.drop_motion();
    runtime.input().set_pointer_button(Input::PointerButton{});
    return;
  }
  write_tilt(runtime);
  map_.apply(runtime.input());
  // The UI sees these presses at its own start of this frame, just after; the world
  // reads the button from then on, whatever the UI made of it (the orbit camera asks
  // the UI whether a button was pressed).
  runtime.input().set_screen_size(screen_);
  runtime.input().set_pointer_button(Input::PointerButton{
      held_.contains(kPrimaryPointer) && !ads_held_[kPrimaryPointer], primary_pressed_, primary_released_});
  primary_pressed_ = false;
  primary_released_ = false;
  runtime.input().set_secondary_button(Input::PointerButton{
      held_.contains(kSecondaryPointer) && !ads_held_[kSecondaryPointer], secondary_pressed_, secondary_released_});
  secondary_pressed_ = false;
  secondary_released_ = false;
  if (const auto at = pointer_position(kPrimaryPointer)) {
    runtime.input().set_pointer_position(to_screen(*at));
  }
}

void InputRouter::render(Runtime& runtime) {
  if (recorder_) {
    axes_after_frame_ = runtime.input().axes();
  }
}

}  // namespace tr
