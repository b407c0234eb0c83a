/*
 * Hands web addresses to an opener program and shared text to SDL's clipboard. open_address starts
 * a child process and keeps its pid with the address; poll later collects the children that ended
 * and passes failures to failed, which reports them and shows a toast. An opener's own failure is
 * therefore known only after open_address has returned.
 */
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

namespace {

// The opener's exit statuses (xdg-open's), in the player's words.
std::string exit_reason(int status) {
  // A child ended by a signal has no exit status, so this test comes before WEXITSTATUS.
  if (WIFSIGNALED(status)) {
    return "the browser opener stopped";
  }
  switch (WEXITSTATUS(status)) {
    case 3:
      return "no web browser was found";
    case 4:
      return "the browser could not open it";
    default:
      return "the browser opener failed with status " + std::to_string(WEXITSTATUS(status));
  }
}

}  // namespace

DesktopHost::DesktopHost(std::string opener) : opener_(std::move(opener)) {}

DesktopHost::~DesktopHost() {
  // Openers still running are left to finish on their own; those that ended are
  // collected. Nobody is left to read a toast.
  for (const Opener& o : openers_) {
    int status = 0;
    (void)waitpid(o.pid, &status, WNOHANG);
  }
}

std::string DesktopHost::failed_toast(const std::string& reason, const std::string& address) {
  return "Could not open the page (" + reason + ")\n" + address;
}

void DesktopHost::failed(const std::string& reason, const std::string& address) {
  report_error("open address", address, ": ", reason);
  show_toast(failed_toast(reason, address), ToastPosition::Bottom, 3);
}

void DesktopHost::poll(bool wait) {
  // Only a child still running (waitpid gives 0) keeps its entry; a waitpid error drops it without
  // a toast, as status then says nothing. failed must not change openers_, which is being
  // rearranged here.
  std::erase_if(openers_, [&](const Opener& o) {
    int status = 0;
    const pid_t done = waitpid(o.pid, &status, wait ? 0 : WNOHANG);
    if (done == 0) {
      return false;
    }
    if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      failed(exit_reason(status), o.address);
    }
    return true;
  });
}

void DesktopHost::open_address(const std::string& address) {
  Host::open_address(address);
  poll();
  // Only web addresses go to the browser; anything else is data that must not run.
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
    failed("not a web address", address);
    return;
  }
  // argv needs writable strings, hence the copies; the child has its own once the call returns.
  std::string program = opener_;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, so errno is not consulted.
  const int error = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    failed(error == ENOENT ? opener_ + " is not installed" : "cannot start " + opener_ + ": " + std::strerror(error),
           address);
    return;
  }
  openers_.push_back(Opener{pid, address});
}

void DesktopHost::share_text(const std::string& text) {
  Host::share_text(text);
  // SDL's clipboard needs the video subsystem, so that is checked first.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) {
    show_toast(kSharedToast, ToastPosition::Bottom, 2);
  } else {
    report_error("share text", "no clipboard: ", SDL_GetError());
  }
}

}  // namespace tr
