// An address the desktop cannot open tells the player why, with the address, in a toast.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/DesktopHost.h"
#include "platform/ui/Toast.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// The program that opens addresses, the address, and the reason the toast gives ("":
// it opens, and no toast shows).
struct OpenCase {
  const char* name;
  const char* opener;
  const char* address;
  const char* reason;
};
TR_PRINT_CASE_BY_NAME(OpenCase)

class DesktopHostTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(DesktopHostTest, anAddressThatDoesNotOpenShowsTheReasonAndTheAddress) {
  const OpenCase& c = GetParam();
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
    return;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, DesktopHost::failed_toast(c.reason, c.address));
  EXPECT_NE(shown->text.find(c.address), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Openers, DesktopHostTest,
    ::testing::Values(OpenCase{"no opener installed", "trashroute-no-such-opener", "https://store.example/app",
                               "trashroute-no-such-opener is not installed"},
                      OpenCase{"the opener fails", "false", "https://store.example/dev",
                               "the browser opener failed with status 1"},
                      OpenCase{"not a web address", "true", "file:///etc/passwd", "not a web address"},
                      OpenCase{"it opens", "true", "https://store.example/ok", ""}),
    CaseNamer{});

}  // namespace
}  // namespace tr::test
