// An address the desktop cannot open tells the player why, with the address, in a toast.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/desktop/DesktopHost.h"
#include "platform/ui/Toast.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

TEST(DesktopHostTest, anAddressThatDoesNotOpenShowsTheReasonAndTheAddress) {
  struct Case {
    const char* name;
    const char* opener;
    const char* address;
    const char* reason;  // "" when it opens
  };
  constexpr std::array<Case, 4> kCases{{
      {"no opener installed", "trashroute-no-such-opener", "https://store.example/app",
       "trashroute-no-such-opener is not installed"},
      {"the opener fails", "false", "https://store.example/dev", "the browser opener failed with status 1"},
      {"not a web address", "true", "file:///etc/passwd", "not a web address"},
      {"it opens", "true", "https://store.example/ok", ""},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestRuntime t;
    auto toast = std::make_shared<Toast>(t.runtime.time());
    t.runtime.add_system(toast);
    DesktopHost host(c.opener);
    host.open_address(c.address);
    host.poll(true);
    EXPECT_EQ(host.last_opened(), c.address);
    const ToastMessage* shown = toast->current();
    if (std::string(c.reason).empty()) {
      EXPECT_EQ(shown, nullptr);
      continue;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, DesktopHost::failed_toast(c.reason, c.address));
    EXPECT_NE(shown->text.find(c.address), std::string::npos);
  }
}

}  // namespace
}  // namespace tr::test
