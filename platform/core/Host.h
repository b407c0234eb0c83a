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
  // The last address opened and text shared, for the automation harness.
  [[nodiscard]] const std::string& last_opened() const { return last_opened_; }
  [[nodiscard]] const std::string& last_shared() const { return last_shared_; }

 protected:
  void record_opened(const std::string& address) { last_opened_ = address; }
  void record_shared(const std::string& text) { last_shared_ = text; }

 private:
  bool quit_requested_ = false;
  std::string last_opened_;
  std::string last_shared_;
};

}  // namespace tr
