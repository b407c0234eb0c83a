/*
 * Default handling of the requests: each is logged, and the address, text or quit flag is kept for
 * the getters.
 */
#include "platform/core/Host.h"

#include "platform/core/Log.h"

namespace tr {

void Host::open_address(const std::string& address) {
  record_opened(address);
  log_info("open address: " + address);
}

void Host::share_text(const std::string& text) {
  record_shared(text);
  log_info("share text: " + text);
}

void Host::quit() {
  log_info("quit requested");
  quit_requested_ = true;
}

}  // namespace tr
