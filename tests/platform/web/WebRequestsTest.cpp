#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/web/WebRequests.h"
#include "tests/support/LocalWebServer.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

constexpr std::size_t kCap = 1024;

// The client against a local server that answers every way a server can go wrong.
class WebRequestsTest : public ::testing::Test {
 protected:
  WebRequestsTest() : web_(options()) {
    auto& s = server_.server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.stall_until_released();
      res.set_content("late", "text/plain");
    });
    s.Get("/short", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/json", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write("{\"Version\":", 11);
        return false;  // the connection drops with 989 bytes still owed
      });
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kCap + 1, 'x'), "text/plain");
    });
    s.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kCap, 'x'), "text/plain");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset > 8 * kCap) {
          sink.done();
          return true;
        }
        const std::string chunk(256, 'y');
        sink.write(chunk.data(), chunk.size());
        return true;
      });
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
    EXPECT_TRUE(server_.start());
  }

  static WebRequests::Options options() {
    WebRequests::Options o;
    o.connect_timeout_ms = 2000;
    o.total_timeout_ms = 3000;  // the stalled answer runs into it
    return o;
  }

  // Polls until the request is done (bounded: the client's own timeout ends it first).
  std::shared_ptr<const WebRequest> fetch(const std::string& url, std::size_t cap = kCap) {
    auto request = web_.get(url, cap);
    for (int i = 0; i < 2000 && !request->done(); ++i) {
      web_.wait(20);
    }
    return request;
  }

  LocalWebServer server_;
  WebRequests web_;
};

TEST_F(WebRequestsTest, aGetGivesTheBodyOnALaterPollNeverInTheCallThatStartedIt) {
  auto request = web_.get(server_.url("/ok"), kCap);
  EXPECT_FALSE(request->done());
  EXPECT_EQ(web_.requests_in_flight(), 1);
  for (int i = 0; i < 2000 && !request->done(); ++i) {
    web_.wait(20);
  }
  ASSERT_TRUE(request->ok()) << request->error();
  EXPECT_EQ(request->body(), "hello");
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(web_.requests_in_flight(), 0);
}

TEST_F(WebRequestsTest, aBodyOfExactlyTheCapAndOneRedirectAreFine) {
  auto exact = fetch(server_.url("/exact"));
  ASSERT_TRUE(exact->ok()) << exact->error();
  EXPECT_EQ(exact->body().size(), kCap);
  auto moved = fetch(server_.url("/moved"));
  ASSERT_TRUE(moved->ok()) << moved->error();
  EXPECT_EQ(moved->body(), "hello");
}

// A service whose threads sleep as soon as they have nothing to do: every request and
// job is handed over by waking them, one at a time and several at once, and none is
// lost between a thread's last look at its queue and its sleep.
TEST_F(WebRequestsTest, aServiceThatSleepsWheneverIdleIsWokenForEveryRequestAndJob) {
  WebRequests::Options o = options();
  o.quiet_spell_ms = 0;
  WebRequests web(o);
  auto settle = [&web](const auto& item) {
    for (int i = 0; i < 2000 && !item->done(); ++i) {
      web.wait(20);
    }
    return item->done();
  };
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    auto request = web.get(server_.url("/ok"), kCap);
    ASSERT_TRUE(settle(request));
    EXPECT_EQ(request->body(), "hello");
    auto job = web.run_off_frame([] {});
    ASSERT_TRUE(settle(job));
  }
  std::vector<std::shared_ptr<const WebRequest>> burst;
  for (int i = 0; i < 6; ++i) {
    burst.push_back(web.get(server_.url(i % 2 == 0 ? "/ok" : "/missing"), kCap));
  }
  for (std::size_t i = 0; i < burst.size(); ++i) {
    ASSERT_TRUE(settle(burst[i]));
    EXPECT_EQ(burst[i]->ok(), i % 2 == 0) << burst[i]->error();
  }
  EXPECT_EQ(web.requests_in_flight(), 0);
}

// Work after a download runs on the service's worker: the frame that queues it never
// runs it, and it is done only on a poll after it ended, in the order it was queued.
TEST(WebJobTest, runsOffTheFrameInOrderAndIsDoneOnALaterPoll) {
  WebRequests web;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::vector<int> ran;  // written by the worker only, read once both jobs are done
  auto first = web.run_off_frame([open, &ran] {
    open.wait();
    ran.push_back(1);
  });
  auto second = web.run_off_frame([&ran] { ran.push_back(2); });
  EXPECT_FALSE(first->done());
  EXPECT_EQ(web.requests_in_flight(), 2);
  for (int i = 0; i < 3; ++i) {
    web.poll();  // the first job is held at its gate: neither can be done
  }
  EXPECT_FALSE(first->done());
  EXPECT_FALSE(second->done());
  EXPECT_EQ(web.requests_in_flight(), 2);
  gate.set_value();
  for (int i = 0; i < 2000 && !second->done(); ++i) {
    web.wait(20);
  }
  ASSERT_TRUE(first->done());
  ASSERT_TRUE(second->done());
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(web.requests_in_flight(), 0);
}

// A cache write still queued when the game closes is made before the service goes.
TEST(WebJobTest, theServiceRunsQueuedJobsBeforeItGoes) {
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  bool last_ran = false;
  {
    WebRequests web;
    (void)web.run_off_frame([open] { open.wait(); });
    (void)web.run_off_frame([&last_ran] { last_ran = true; });
    gate.set_value();
  }
  EXPECT_TRUE(last_ran);
}

struct Fault {
  const char* name;
  std::string path;  // on the local server, unless `url` is set
  std::string url;
  const char* error;  // what the error text says
};

TR_PRINT_CASE_BY_NAME(Fault)

class WebRequestsFaultTest : public WebRequestsTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(WebRequestsFaultTest, isAnErrorWithNoBody) {
  const Fault& f = GetParam();
  std::string url = f.path.empty() ? f.url : server_.url(f.path);
  if (f.url == "refused") {
    url = "http://127.0.0.1:" + std::to_string(LocalWebServer::closed_port()) + "/x";
  }
  auto request = fetch(url);
  ASSERT_TRUE(request->done());
  EXPECT_FALSE(request->ok());
  EXPECT_NE(request->error().find(f.error), std::string::npos) << request->error();
  EXPECT_TRUE(request->body().empty());
  EXPECT_EQ(web_.requests_in_flight(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WebRequestsFaultTest,
    ::testing::Values(Fault{"not_found", "/missing", "", "HTTP 404"}, Fault{"server_error", "/fail", "", "HTTP 500"},
                      Fault{"connection_refused", "", "refused", "Couldn't connect"},
                      Fault{"stalled_past_the_timeout", "/stall", "", "Timeout"},
                      Fault{"body_cut_short", "/short", "", "partial"},
                      Fault{"body_over_the_cap", "/big", "", "larger than 1024 bytes"},
                      Fault{"chunked_body_over_the_cap", "/big-chunked", "", "larger than 1024 bytes"},
                      Fault{"redirect_loop", "/loop", "", "redirects"},
                      Fault{"redirect_to_a_file", "/to-file", "", "Unsupported protocol"},
                      Fault{"redirect_to_ftp", "/to-ftp", "", "Unsupported protocol"},
                      Fault{"file_address", "", "file:///etc/passwd", "only http and https"},
                      Fault{"ftp_address", "", "ftp://127.0.0.1/x", "only http and https"},
                      Fault{"not_an_address", "", "no address at all", "not a web address"},
                      Fault{"empty_address", "", "", "not a web address"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A reference found in a document at `base`, and the address it stands for.
struct ResolveCase {
  const char* name;
  const char* base;
  const char* reference;
  const char* resolved;
};
TR_PRINT_CASE_BY_NAME(ResolveCase)

class WebAddressResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(WebAddressResolveTest, relativeAddressesResolveAgainstTheirBase) {
  const ResolveCase& c = GetParam();
  EXPECT_EQ(resolve_address(c.base, c.reference), c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    References, WebAddressResolveTest,
    ::testing::Values(ResolveCase{"a relative path", "http://127.0.0.1:8000/promo/catalogue.json", "icons/a.png",
                                  "http://127.0.0.1:8000/promo/icons/a.png"},
                      ResolveCase{"a path from the root", "http://127.0.0.1:8000/promo/catalogue.json", "/a.png",
                                  "http://127.0.0.1:8000/a.png"},
                      ResolveCase{"a whole web address", "http://127.0.0.1:8000/promo/catalogue.json",
                                  "https://example.invalid/b.png", "https://example.invalid/b.png"},
                      ResolveCase{"a file address stays as it is", "http://127.0.0.1:8000/promo/catalogue.json",
                                  "file:///etc/passwd", "file:///etc/passwd"},
                      ResolveCase{"no base", "", "icons/a.png", ""}),
    CaseNamer{});

TEST(WebAddressTest, theSchemeIsReadInLowerCase) {
  EXPECT_EQ(address_scheme("HTTPS://127.0.0.1/x"), "https");
  EXPECT_EQ(address_scheme("icons/a.png"), "");
}

}  // namespace
}  // namespace tr::test
