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
#include "platform/desktop/RenderThread.h"
#include "platform/desktop/Window.h"
#include "platform/desktop/WindowPresenter.h"
#include "platform/input/InputRouter.h"

namespace tr {

struct FrontEndSettings {
  WindowSettings window;
  bool sound = true;
  // Losing the window's focus during gameplay presses the pause button, unless this
  // is off or the profile's "IgnoreFocusLoss" is 1.
  bool pause_on_focus_loss = true;
  // The threads that draw: the game's own (each frame drawn at its end), a GL thread
  // besides, or that and a presenting thread too. Fewer are used where the driver
  // gives fewer GL contexts.
  enum class Drawing { OnTheGameThread, OnAGlThread, OnAGlThreadPresentedApart };
  Drawing drawing = Drawing::OnAGlThreadPresentedApart;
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
  // Waits until the frame handed to the GL's thread is handed to the GL, and makes it
  // the renderer's last_frame(). Frames do not wait for it: the game's next frame runs
  // while the GL's thread draws the last one.
  void wait_for_gl();
  // Runs `job` where the GL's drawing context is current (the GL's thread, once the
  // frame there is done) and waits for it.
  void run_on_gl(const std::function<void()>& job);
  // The frames are drawn on a thread of the GL's own (false where the driver gives no
  // second context: each frame is then drawn on the calling thread, at its end).
  [[nodiscard]] bool threaded() const { return gl_thread_ != nullptr; }
  // The drawn pictures are put on the window by a third thread, with a GL context of
  // its own, as soon as each is drawn (false: each is presented by the next frame).
  [[nodiscard]] bool presents_apart() const { return present_thread_ != nullptr; }
  // Frames put on the window so far by that thread (after wait_for_gl()).
  [[nodiscard]] long presented_frames() const { return presented_frames_; }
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
  // preparation). Then, of the last frame the GL's thread is done with: the seconds it
  // took there, all told (drawing, and presenting the frame before it), and the swap's
  // (where frames are presented apart, the presenting thread's time for the last one it
  // finished); and how long the last frame waited for the GL's thread before handing it
  // its own.
  [[nodiscard]] double advance_seconds() const { return advance_seconds_; }
  [[nodiscard]] double render_seconds() const { return render_seconds_; }
  [[nodiscard]] double present_seconds() const { return present_seconds_; }
  [[nodiscard]] double wait_seconds() const { return wait_seconds_; }
  // The swaps wait for the display's refresh, which then paces the frames: a frame's
  // length tells how often the display refreshes rather than how much the frame cost.
  [[nodiscard]] bool display_paces() const;
  // What the last frame cost: the longest that one of its threads worked on it (the
  // game's, the GL's, the presenting one), leaving out what each waited for another and
  // for the display's refresh.
  [[nodiscard]] double busy_seconds() const { return busy_seconds_; }
  // A frame was drawn into the back buffer and is shown by the next frame() (or
  // present()), whether that frame draws or is skipped.
  [[nodiscard]] bool unpresented() const { return unpresented_; }

 private:
  DesktopFrontEnd() = default;
  void resize(Runtime& runtime);
  [[nodiscard]] Vec2 to_screen(float x_points, float y_points) const;
  [[nodiscard]] int finger_pointer(std::int64_t finger, bool down);
  // Hands the GL the frame the renderer has handed over (`drawing`), presenting the one
  // before it first when that is still to be shown. True when the job it posted reads
  // the frame back into captured_ (`capture`) before it is presented.
  bool draw_frame(bool drawing, bool capture);
  void take_gl_times();

  FrontEndSettings settings_;
  std::unique_ptr<Window> window_;
  std::shared_ptr<GlRenderer> renderer_;
  std::unique_ptr<RenderThread> gl_thread_;       // null: drawn on the calling thread
  std::unique_ptr<RenderThread> present_thread_;  // null: presented by the GL's thread
  std::unique_ptr<WindowPresenter> presenter_;    // present_thread_'s
  long presented_frames_ = 0;
  std::uint64_t finished_uploads_ = 0;     // textures uploaded and waited for
  double job_present_seconds_ = 0.0;       // written by the GL's thread
  double job_refresh_wait_seconds_ = 0.0;  // of it, the swap's wait for the display
  double job_hand_on_seconds_ = 0.0;       // the GL's thread's wait for the presenting one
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
  double render_seconds_ = 0.0;
  double wait_seconds_ = 0.0;
  double busy_seconds_ = 0.0;
  int width_ = 1;  // drawable pixels
  int height_ = 1;
};

}  // namespace tr
