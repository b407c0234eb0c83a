#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/input/InputRouter.h"

namespace tr {

struct FrontEndSettings {
  WindowSettings window;
  bool sound = true;
  // Losing the window's focus during gameplay presses the pause button, unless this
  // is off or the profile's "IgnoreFocusLoss" is 1.
  bool pause_on_focus_loss = true;
};

// The desktop front-end around a runtime: the window, the renderer, the sound device,
// the keyboard, mouse, touch and gamepads. Each frame it translates the window's events
// into the runtime's input router (InputRouter: positions in canvas units, the game's
// key and button names), runs the frame (whose last system, the renderer, draws it)
// and presents the picture. What an event does to the game is the router's business.
//
// It owns GL and sound resources that the runtime's systems use, so it must be
// destroyed before the runtime it is attached to: its destructor closes the sound
// device and frees the renderer's GL objects while the context still exists.
class DesktopFrontEnd {
 public:
  [[nodiscard]] static std::unique_ptr<DesktopFrontEnd> open(const FrontEndSettings& settings, std::string& error);
  // Tells the player why the game has to stop, in a message box over the window (or
  // alone when there is none). Returns once the box is closed.
  void show_error(const std::string& message) const;
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  // Joins the runtime: the renderer becomes its last system, the UI is sized to the
  // window and the sound device starts on its audio system. The runtime's input router
  // is used (one is added when it has none).
  void attach(Runtime& runtime);
  // Handles the events that came since the last call.
  void pump_events(Runtime& runtime);
  // Input for the frame, the frame of `seconds`, then the picture on the screen.
  // `before_frame` runs after the devices' input is applied, just before the frame
  // (an autopilot writes its axes there).
  void frame(Runtime& runtime, double seconds, const std::function<void(Runtime&)>& before_frame = {});
  // Waits for the GL to finish the frame (benchmarks measure whole frames).
  void finish_gl();
  // Hands the GL what it was given so far without waiting for it.
  void flush_gl();
  // Shows the window's back buffer (the bench's bare segment presents its frames).
  void present();

  // The window was closed (or the game asked to quit).
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] Window& window() { return *window_; }
  [[nodiscard]] GlRenderer& renderer() { return *renderer_; }
  [[nodiscard]] InputRouter& router() { return *router_; }
  // Keeps the picture of the next frame (read before it is presented).
  void capture_next_frame() { capture_ = true; }
  // The picture kept, RGBA rows top first, and its size; empty when none was kept.
  [[nodiscard]] const std::vector<std::uint8_t>& captured(int& width, int& height) const;
  // What the window's events lead to, callable for any source of them (the event
  // pump, tests): the router's, with positions in screen pixels from the bottom-left
  // corner.
  void pointer_down(Runtime& runtime, const Vec2& at, int pointer);
  void pointer_up(Runtime& runtime, const Vec2& at, int pointer);
  void pointer_move(Runtime& runtime, const Vec2& at, int pointer);
  // Esc (or a gamepad's B or Start): the pause button in gameplay, resume while paused,
  // back in the menus, the close button of an ad that may be closed.
  void press_escape(Runtime& runtime);
  // The window lost the keyboard: keys and presses are let go and gameplay pauses
  // (unless the settings say otherwise).
  void window_focus_lost(Runtime& runtime);

  // Seconds the last frame took to run (Runtime::advance: the logic and the renderer's
  // preparation) and to present the frame before it (the swap).
  [[nodiscard]] double advance_seconds() const { return advance_seconds_; }
  [[nodiscard]] double present_seconds() const { return present_seconds_; }
  // A frame was drawn into the back buffer and is shown by the next frame() (or
  // present()), whether that frame draws or is skipped.
  [[nodiscard]] bool unpresented() const { return unpresented_; }

 private:
  DesktopFrontEnd() = default;
  void resize(Runtime& runtime);
  [[nodiscard]] Vec2 to_screen(float x_points, float y_points) const;
  [[nodiscard]] int finger_pointer(std::int64_t finger, bool down);

  FrontEndSettings settings_;
  std::unique_ptr<Window> window_;
  std::shared_ptr<GlRenderer> renderer_;
  std::unique_ptr<AudioDevice> audio_;
  InputRouter* router_ = nullptr;        // the attached runtime's
  std::map<int, void*> controllers_;     // SDL instance id -> SDL_GameController*
  std::map<std::int64_t, int> fingers_;  // SDL finger id -> UI pointer
  bool closed_ = false;
  bool capture_ = false;
  std::vector<std::uint8_t> captured_;
  int captured_width_ = 0;
  int captured_height_ = 0;
  bool unpresented_ = false;  // the back buffer holds a frame drawn and not yet shown
  double advance_seconds_ = 0.0;
  double present_seconds_ = 0.0;
  int width_ = 1;  // drawable pixels
  int height_ = 1;
};

}  // namespace tr
