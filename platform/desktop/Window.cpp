/*
 * Opens an SDL window with its OpenGL contexts and wraps the SDL calls that act on it. open()
 * works in stages on a Window that already owns whatever has been made, so an early return lets
 * the destructor undo just the finished stages. A GL context can be current on only one thread at
 * a time, so threads take and give up contexts through make_current(). The swap interval belongs
 * to the current context, which is why open() sets it once for drawing and once for presenting and
 * keeps the two answers apart for swap_timing_refresh().
 */
#include "platform/desktop/Window.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/Elapsed.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/desktop/AppIcon.h"
#include "platform/desktop/GlFunctions.h"

namespace tr {

namespace {

void* load_gl(const char* name) { return SDL_GL_GetProcAddress(name); }

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

void set_icon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<std::uint8_t> pixels = draw_app_icon(kSize);
  // The surface borrows the pixel memory instead of copying it, so `pixels` has to outlive it;
  // being declared first, it is destroyed last. The pitch is 64 * 4 = 256 bytes a row. SDL copies
  // the icon when it is set, so both may go at the end of the function.
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32));
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface.get());
  }
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string& error) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Set only after the init succeeded, so that the destructor's SDL_QuitSubSystem balances exactly
  // one successful SDL_InitSubSystem.
  w->video_ = true;
  // Without a display SDL may fall back to a driver that draws nowhere; that is only
  // wanted when asked for by name (SDL_VIDEODRIVER=offscreen for pictures without X).
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)";
    return nullptr;
  }
  // SDL keeps the screen awake by default; the game decides (keep_screen_awake).
  SDL_EnableScreenSaver();
  // SDL picks the window's pixel format when the window is created, so these attributes have to be
  // set before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Multisampling happens in the renderer's own targets, so the window needs none.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  if (settings.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(64, settings.width), std::max(64, settings.height), flags);
  if (w->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  set_icon(w->window_);
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (w->context_ == nullptr) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  std::string missing;
  // Needs the context just created, which SDL leaves current. No call through `gl` may come before
  // this one, since it fills in the entry points.
  if (!glapi::load_functions(&load_gl, gl, missing)) {
    error = "the OpenGL driver lacks " + missing;
    return nullptr;
  }
  const auto* name = gl.GetString(GL_RENDERER);
  const auto* version = gl.GetString(GL_VERSION);
  w->renderer_name_ = name != nullptr ? reinterpret_cast<const char*>(name) : "unknown";
  log_info(std::string("window: OpenGL ") + (version != nullptr ? reinterpret_cast<const char*>(version) : "?") +
           " on " + w->renderer_name_);
  // set_vsync() also returns true when it switched vsync off, so its answer alone does not mean
  // that swaps wait: with the setting off, true && false gives false.
  w->drawing_waits_ = w->set_vsync(settings.vsync) && settings.vsync;
  // The second context is made while the first is current, to share its objects; the
  // first stays current on this thread until the caller moves it.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  // Creating a context also makes it current, so the drawing context has to be made current again
  // before the presenting one is created to share with it. Failing to get either extra context is
  // not an error: its pointer stays null and the window works with fewer.
  w->uploads_ = SDL_GL_CreateContext(w->window_);
  if (w->uploads_ == nullptr) {
    log_info(std::string("window: no second GL context (") + SDL_GetError() + "); drawing on one thread");
  } else if (SDL_GL_MakeCurrent(w->window_, w->context_) == 0) {
    w->presents_ = SDL_GL_CreateContext(w->window_);
    if (w->presents_ != nullptr) {
      // The context that swaps is the one whose swaps wait for the refresh.
      w->presenting_waits_ = w->set_vsync(settings.vsync) && settings.vsync;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  // Whichever context was created last may be current here. The caller expects the drawing one, so
  // failing to restore it fails the whole opening.
  if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) {
    error = std::string("the OpenGL context cannot be made current: ") + SDL_GetError();
    return nullptr;
  }
  return w;
}

// A context that is current on another thread must first be released there with Context::None.
bool Window::make_current(Context context) {
  void* chosen = nullptr;
  switch (context) {
    case Context::Drawing:
      chosen = context_;
      break;
    case Context::Uploading:
      chosen = uploads_;
      break;
    case Context::Presenting:
      chosen = presents_;
      break;
    case Context::None:
      break;
  }
  // Passing null to SDL would release the thread's current context and report success. Asking for
  // Uploading when there is no such context therefore stops here with false, and the current
  // context stays as it was.
  if (context != Context::None && chosen == nullptr) {
    return false;
  }
  return SDL_GL_MakeCurrent(window_, chosen) == 0;
}

// Takes things down in the reverse order of open(): contexts before their window, the window
// before the video subsystem. The checks are needed because open() may have stopped at any stage.
Window::~Window() {
  keep_screen_awake(false);
  if (presents_ != nullptr) {
    SDL_GL_DeleteContext(presents_);
  }
  if (uploads_ != nullptr) {
    SDL_GL_DeleteContext(uploads_);
  }
  if (context_ != nullptr) {
    SDL_GL_DeleteContext(context_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (video_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Window::drawable_size(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

bool Window::fullscreen() const {
  // The desktop fullscreen flag contains the plain fullscreen bit, so a non-zero result covers
  // both modes.
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::set_fullscreen(bool fullscreen) {
  // A failure is only reported, so a caller that needs the resulting mode has to ask fullscreen().
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    report_error("window", "cannot switch fullscreen: ", SDL_GetError());
  }
}

bool Window::set_vsync(bool vsync) {
  if (!vsync) {
    return SDL_GL_SetSwapInterval(0) == 0;
  }
  // Adaptive sync where the driver has it, else plain vsync.
  if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) {
    return true;
  }
  log_info(std::string("window: no vsync: ") + SDL_GetError());
  return false;
}

void Window::keep_screen_awake(bool awake) {
  // `awake_` starts false, which matches the screen saver open() enables, so SDL is called only on
  // a real change.
  if (awake == awake_) {
    return;
  }
  awake_ = awake;
  if (awake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

int Window::refresh_rate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) {
    return 0;
  }
  // SDL also uses 0 for an unspecified rate, so callers have one value to check for.
  return mode.refresh_rate;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

double Window::swap_timing_refresh(Context context) {
  if (!swaps_wait_for_refresh(context)) {
    swap();
    return 0.0;
  }
  // Without this the swap could also block on unfinished drawing. With 4 ms of GL work left and
  // the refresh 10 ms away, the work is waited out here and the swap measures about 6 ms.
  gl.Finish();
  const auto start = std::chrono::steady_clock::now();
  swap();
  return seconds_since(start);
}

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace tr
