#pragma once

#include <string>
#include <vector>

#include "platform/core/Host.h"

namespace tr {

// The machine as the desktop game sees it: addresses open in the default browser
// (xdg-open, started without a shell, the address as its one argument), shared text
// goes to the clipboard with a toast saying so, and quitting ends the frame loop.
// Every request is also logged and recorded as the headless host does.
class DesktopHost final : public Host {
 public:
  DesktopHost() = default;
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  void open_address(const std::string& address) override;
  void share_text(const std::string& text) override;

  // The toast a share shows.
  static constexpr const char* kSharedToast = "Copied to the clipboard";

 private:
  void reap();
  std::vector<int> children_;
};

}  // namespace tr
