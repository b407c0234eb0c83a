#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Runtime.h"

namespace tr {

// One GET as the game sees it: not done until the frame in which the web service
// found it finished; then either an error text or the body, as received.
class WebRequest {
 public:
  [[nodiscard]] const std::string& url() const { return url_; }
  [[nodiscard]] bool done() const { return done_; }
  // Done without an error: the server answered 2xx with a whole body within the cap.
  [[nodiscard]] bool ok() const { return done_ && error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  // The body's bytes (text or an image), as received.
  [[nodiscard]] const std::string& body() const { return body_; }
  // The last HTTP status the server sent (0 when none answered).
  [[nodiscard]] long status() const { return status_; }

 private:
  friend class WebRequests;
  std::string url_;
  std::string body_;
  std::string error_;
  long status_ = 0;
  bool done_ = false;
};

// Work that follows a download and must not cost the frame (a cache file written, a
// picture decoded), run on the web service's worker thread. Not done until the frame
// in which the service found the work finished, like a request; what the work makes it
// leaves in state it shares with the waiting routine, which reads it once done.
class WebJob {
 public:
  [[nodiscard]] bool done() const { return done_; }

 private:
  friend class WebRequests;
  std::function<void()> work_;
  bool done_ = false;
};

// The game's only network client: HTTP GETs on a multi-transfer engine that runs on a
// thread of its own; the frame loop polls once per frame (begin_frame) for what has
// finished. Nothing here ever waits on the network during a frame, nor pays for a
// transfer's setup: get() only queues the request, the network thread makes, connects
// and moves every transfer, and a poll only picks up the outcomes that came back.
//
// What it fetches is input from outside, so it is held tight: GET only, http and https
// addresses only (a redirect elsewhere is an error, and an https address is never
// redirected to plain http), a connect timeout of 5 s and 15 s for the whole transfer,
// at most 5 redirects, the server's certificate and host name always verified for
// https, and a body cap per request (a larger body is an error, not a truncated
// success). An HTTP status outside 2xx is an error.
class WebRequests final : public System {
 public:
  struct Options {
    long connect_timeout_ms = 5000;
    long total_timeout_ms = 15000;
    long max_redirects = 5;
    // A certificate authority (a PEM file) to trust for https, as for a server of the
    // player's own network; the system's certificate folder stays trusted too. Empty:
    // the system's store only. Verification itself is never switched off.
    std::string trusted_ca_file;
    // How long the service's threads go on looking for new work by themselves after
    // their last, before they sleep until the next request or job wakes them.
    long quiet_spell_ms = 2000;
  };

  WebRequests();
  explicit WebRequests(Options options);
  ~WebRequests() override;
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  // Queues a GET of `url`; the result is done on a later poll. A malformed address or
  // one that is not http or https is done, with its error, on the next poll.
  [[nodiscard]] std::shared_ptr<const WebRequest> get(std::string url, std::size_t max_bytes);

  // Queues `work` for the worker thread; done on the first poll after it ran. The work
  // must hold what it needs by value (the routine that waits may be gone when it runs)
  // and may log; it must not touch the scene.
  [[nodiscard]] std::shared_ptr<const WebJob> run_off_frame(std::function<void()> work);

  // Marks done the requests and jobs that ended since the last poll, never waiting. The
  // frame loop calls it once per frame.
  void poll();
  // For tests and benchmarks that have nothing else to do: waits up to `timeout_ms`
  // for a request or a job to end, then polls.
  void wait(int timeout_ms);

  // Transfers and jobs not yet done: a download is settled once its cache write is.
  [[nodiscard]] int requests_in_flight() const override;
  [[nodiscard]] const Options& options() const { return options_; }

  void begin_frame(Runtime& runtime) override;

 private:
  struct Engine;
  Options options_;
  std::unique_ptr<Engine> engine_;
};

// `reference` read against `base` (RFC 3986): an absolute address as it is, a relative
// one resolved. Empty when either does not parse.
[[nodiscard]] std::string resolve_address(std::string_view base, std::string_view reference);
// The scheme of an address in lower case ("http"), or empty when it has none.
[[nodiscard]] std::string address_scheme(std::string_view address);

}  // namespace tr
