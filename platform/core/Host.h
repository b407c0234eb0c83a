#pragma once

#include <string>

namespace tr {

// What the game asks of the machine it runs on. The headless host writes every
// request to the log; the desktop front-end opens the browser, the clipboard, etc.
class Host {
 public:
  virtual ~Host() = default;
  virtual void open_address(const std::string& address);
  virtual void share_text(const std::string& text);
  virtual void quit();
  [[nodiscard]] bool quit_requested() const { return quit_requested_; }

 private:
  bool quit_requested_ = false;
};

}  // namespace tr
