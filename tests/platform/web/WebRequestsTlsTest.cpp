#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/web/WebRequests.h"
#include "tests/platform/web/TestAuthority.h"
#include "tests/support/LocalWebServer.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCap = 1024;

// The certificate an https server on 127.0.0.1 presents, and what the client trusts.
enum class Presents {
  kTrusted,         // signed by the authority the client was given, for 127.0.0.1
  kSelfSigned,      // signs itself: nobody vouches for it
  kOtherAuthority,  // signed by an authority the client was not given
  kOtherHost,       // signed by the trusted authority, for another host name only
  kExpired,         // signed by the trusted authority, no longer valid
};

struct TlsCase {
  const char* name;
  Presents presents;
  std::string path;
  bool trust_file_missing;  // the client is pointed at an authority file that is not there
  const char* error;        // what the error says; empty: the download succeeds
  const char* detail;       // and the reason the TLS layer gives, when there is one
};

TR_PRINT_CASE_BY_NAME(TlsCase)

// One https server per case, presenting that case's certificate, beside a plain http one
// for the redirect out of https.
class WebRequestsTlsTest : public ::testing::TestWithParam<TlsCase> {
 protected:
  WebRequestsTlsTest()
      : dir_(fs::temp_directory_path() / ("trashroute-web-tls-" + std::to_string(::getpid()))),
        trusted_("trusted test authority"),
        other_("other test authority") {
    fs::create_directories(dir_);
    EXPECT_TRUE(trusted_.valid());
    EXPECT_TRUE(trusted_.write_certificate(ca_file()));
    plain_.server().Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("in the clear", "text/plain"); });
    EXPECT_TRUE(plain_.start());
  }
  ~WebRequestsTlsTest() override { fs::remove_all(dir_); }

  [[nodiscard]] fs::path ca_file() const { return dir_ / "trusted-authority.pem"; }

  TestAuthority::Identity identity(Presents presents) const {
    switch (presents) {
      case Presents::kTrusted:
        return trusted_.issue();
      case Presents::kSelfSigned:
        return TestAuthority::self_signed();
      case Presents::kOtherAuthority:
        return other_.issue();
      case Presents::kOtherHost: {
        TestAuthority::Terms terms;
        terms.alt_names = "DNS:other.invalid";
        return trusted_.issue(terms);
      }
      case Presents::kExpired: {
        TestAuthority::Terms terms;
        terms.valid_from_s = -2 * 24 * 3600;
        terms.valid_until_s = -24 * 3600;
        return trusted_.issue(terms);
      }
    }
    return {};
  }

  fs::path dir_;
  TestAuthority trusted_;
  TestAuthority other_;
  LocalWebServer plain_;
};

TEST_P(WebRequestsTlsTest, downloadsOnlyFromAServerItCanVerify) {
  const TlsCase& c = GetParam();
  const TestAuthority::Identity id = identity(c.presents);
  ASSERT_TRUE(id.valid());
  LocalWebServer secure(id.certificate.get(), id.key.get());
  secure.server().Get(
      "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello over tls", "text/plain"); });
  secure.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  const std::string plain = plain_.url("/ok");
  secure.server().Get("/to-plain",
                      [plain](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain); });
  ASSERT_TRUE(secure.start());

  WebRequests::Options options;
  options.connect_timeout_ms = 2000;
  options.total_timeout_ms = 3000;
  options.trusted_ca_file = (c.trust_file_missing ? dir_ / "no-such-authority.pem" : ca_file()).string();
  WebRequests web(options);
  auto request = web.get(secure.url(c.path), kCap);
  for (int i = 0; i < 2000 && !request->done(); ++i) {
    web.wait(20);
  }
  ASSERT_TRUE(request->done());
  if (std::string(c.error).empty()) {
    ASSERT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->body(), "hello over tls");
    EXPECT_EQ(request->status(), 200);
  } else {
    EXPECT_FALSE(request->ok());
    EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
    EXPECT_NE(request->error().find(c.detail), std::string::npos) << request->error();
    EXPECT_TRUE(request->body().empty());
  }
  EXPECT_EQ(web.requests_in_flight(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, WebRequestsTlsTest,
    ::testing::Values(
        TlsCase{"trusted", Presents::kTrusted, "/ok", false, "", ""},
        TlsCase{"trusted_redirect_within_https", Presents::kTrusted, "/moved", false, "", ""},
        TlsCase{"redirect_out_of_https_to_http", Presents::kTrusted, "/to-plain", false, "Unsupported protocol",
                "\"http\""},
        TlsCase{"self_signed", Presents::kSelfSigned, "/ok", false, "certificate is not trusted", "self-signed"},
        TlsCase{"other_authority", Presents::kOtherAuthority, "/ok", false, "certificate is not trusted", "issuer"},
        TlsCase{"other_host_name", Presents::kOtherHost, "/ok", false, "certificate is not trusted", "host name"},
        TlsCase{"expired", Presents::kExpired, "/ok", false, "certificate is not trusted", "expired"},
        TlsCase{"trusted_authority_file_missing", Presents::kTrusted, "/ok", true, "CA cert", "no-such-authority"}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tr::test
