#pragma once

#include <string>
#include <vector>

#include "platform/core/Host.h"

namespace tr {

// The machine as the desktop game sees it: addresses open in the default browser
// (xdg-open, started without a shell, the address as its one argument), shared text
// goes to the clipboard with a toast saying so, and quitting ends the frame loop.
// Every request is also logged and recorded as the headless host does.
//
// An address that cannot be opened (not a web address, no opener installed, or an
// opener that finds no browser and ends with a failure) shows a toast with the reason
// and the address, so the player sees why nothing opened. The opener's end is noticed
// when the front-end polls the host (poll(), once a frame).
class DesktopHost final : public Host {
 public:
  // `opener`: the program given each address (tests name one that is not there).
  explicit DesktopHost(std::string opener = "xdg-open");
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  void open_address(const std::string& address) override;
  void share_text(const std::string& text) override;

  // Collects the openers that have ended and tells of those that failed. With `wait`,
  // waits for every opener still running first.
  void poll(bool wait = false);

  // The toast a share shows.
  static constexpr const char* kSharedToast = "Copied to the clipboard";
  // The toast of an address that did not open: "Could not open the page (REASON)"
  // over the address.
  [[nodiscard]] static std::string failed_toast(const std::string& reason, const std::string& address);

 private:
  struct Opener {
    int pid = 0;
    std::string address;
  };
  void failed(const std::string& reason, const std::string& address);

  std::string opener_;
  std::vector<Opener> openers_;
};

}  // namespace tr
