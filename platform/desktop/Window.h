#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace tr {

struct WindowSettings {
  std::string title = "Trash Route";
  int width = 1280;  // in screen points; a high-DPI screen gives more pixels
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
};

// The game's window with its OpenGL 3.3 core context, current on the thread that
// opened it, and the GL entry points loaded. Where the driver allows, two more contexts
// share the first one's textures and fences: one for a thread that uploads textures
// while another draws, one for a thread that puts the drawn pictures on the window
// (see make_current). Fullscreen is the desktop's own mode
// (no change of the display's resolution). Closing goes with the object.
class Window {
 public:
  // Null, with the reason in `error`, when there is no display or no GL 3.3 core.
  [[nodiscard]] static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size in pixels of what the GL draws (the renderer's and the UI's screen).
  void drawable_size(int& width, int& height) const;
  // Size in screen points, the unit of mouse positions.
  void size(int& width, int& height) const;
  [[nodiscard]] bool fullscreen() const;
  void set_fullscreen(bool fullscreen);
  void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
  // Waits for the display's refresh when swapping (with the context current on the
  // calling thread); false when the driver refuses.
  bool set_vsync(bool vsync);
  // Keeps the screen awake (no screensaver, no blanking) while true.
  void keep_screen_awake(bool awake);
  // The refresh rate of the display the window is on, in Hz; 0 when it is not known.
  [[nodiscard]] int refresh_rate() const;
  void swap();
  // Makes the drawing context (or the one that shares its textures) current on the
  // calling thread; none with `Context::None`. False when it cannot be.
  enum class Context { Drawing, Uploading, Presenting, None };
  bool make_current(Context context);
  // There is a second context for uploads.
  [[nodiscard]] bool shares_textures() const { return uploads_ != nullptr; }
  // There is a third context, for presenting (its swaps wait for the display's refresh).
  [[nodiscard]] bool presents_apart() const { return presents_ != nullptr; }
  // The swaps made with `context` (Drawing or Presenting) wait for the display's refresh:
  // vsync was asked for and the driver took it.
  [[nodiscard]] bool swaps_wait_for_refresh(Context context) const {
    return context == Context::Presenting ? presenting_waits_ : drawing_waits_;
  }
  // Swaps with `context` (Drawing or Presenting) current on the calling thread. Where
  // its swaps wait for the display's refresh, the GL's work is finished first, so that
  // the seconds returned are the display's wait alone; elsewhere it returns 0.
  double swap_timing_refresh(Context context);
  [[nodiscard]] std::uint32_t id() const;
  [[nodiscard]] SDL_Window* handle() const { return window_; }
  // "llvmpipe (LLVM 15.0.6, 256 bits)", for the log and the benchmark.
  [[nodiscard]] const std::string& renderer_name() const { return renderer_name_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  void* uploads_ = nullptr;
  void* presents_ = nullptr;
  bool video_ = false;
  bool awake_ = false;
  bool drawing_waits_ = false;
  bool presenting_waits_ = false;
  std::string renderer_name_;
};

}  // namespace tr
