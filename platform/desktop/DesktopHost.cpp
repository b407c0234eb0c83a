#include "platform/desktop/DesktopHost.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/ui/Toast.h"

extern char** environ;

namespace tr {

DesktopHost::~DesktopHost() { reap(); }

void DesktopHost::reap() {
  std::erase_if(children_, [](int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

void DesktopHost::open_address(const std::string& address) {
  Host::open_address(address);
  reap();
  // Only web addresses go to the browser; anything else is data that must not run.
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
    report_error("open address", address, " is not a web address; not opened");
    return;
  }
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (failed != 0) {
    report_error("open address", "cannot start xdg-open: ", std::strerror(failed));
    return;
  }
  children_.push_back(pid);
}

void DesktopHost::share_text(const std::string& text) {
  Host::share_text(text);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) {
    show_toast(kSharedToast, ToastPosition::Bottom, 2);
  } else {
    report_error("share text", "no clipboard: ", SDL_GetError());
  }
}

}  // namespace tr
