#include "platform/web/WebRequests.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A parsed address; null when `address` does not parse as an absolute URL.
struct UrlHandle {
  CURLU* h = curl_url();
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;
  ~UrlHandle() { curl_url_cleanup(h); }
  bool set(std::string_view address) {
    const std::string text(address);
    return h != nullptr && curl_url_set(h, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  }
  [[nodiscard]] std::string get(CURLUPart part) const {
    char* out = nullptr;
    if (h == nullptr || curl_url_get(h, part, &out, 0) != CURLUE_OK || out == nullptr) {
      return {};
    }
    std::string text(out);
    curl_free(out);
    return text;
  }
};

std::string lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// How the background threads sleep. Waking a sleeping thread costs the waker a system
// call and the wake itself, tens of microseconds on a busy machine: more than a whole
// quiet frame. So a thread that had work lately naps in short steps and looks for new
// work by itself, and the frame hands work over without waking it; only after a quiet
// spell (Options::quiet_spell_ms) does a thread sleep until woken, and the first
// request or job after that spell pays for the one wake.
constexpr std::chrono::milliseconds kNap{4};

// The scheme of an address as the frame checks it before queueing: the letters before
// the first ':' ([A-Za-z][A-Za-z0-9+.-]*), lower-cased; empty when there are none.
// Cheap on purpose; the network thread parses the whole address before fetching it.
std::string leading_scheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == 0 || colon == std::string_view::npos || std::isalpha(static_cast<unsigned char>(address[0])) == 0) {
    return {};
  }
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (std::isalnum(c) == 0 && c != '+' && c != '.' && c != '-') {
      return {};
    }
  }
  return lower(std::string(address.substr(0, colon)));
}

std::string too_large(std::size_t max_bytes) {
  return "the response is larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

std::string address_scheme(std::string_view address) {
  global_init();
  UrlHandle url;
  return url.set(address) ? lower(url.get(CURLUPART_SCHEME)) : std::string();
}

std::string resolve_address(std::string_view base, std::string_view reference) {
  global_init();
  UrlHandle url;
  if (!url.set(base) || !url.set(reference)) {
    return {};
  }
  return url.get(CURLUPART_URL);
}

namespace {

// How one transfer ended, as the network thread saw it. That thread never touches the
// frame's WebRequest: the outcome goes back by value and the frame's poll moves it in.
struct Outcome {
  std::shared_ptr<WebRequest> request;
  std::string body;
  std::string error;
  long status = 0;
};

}  // namespace

struct WebRequests::Engine {
  struct Transfer {
    CURL* easy = nullptr;
    std::string url;
    std::size_t max_bytes = 0;
    bool over_cap = false;
    Outcome outcome;
    std::array<char, CURL_ERROR_SIZE> error_text{};
  };

  // A GET the frame asked for, waiting for the network thread to take it.
  struct Pending {
    std::shared_ptr<WebRequest> request;
    std::size_t max_bytes = 0;
    bool secure = false;  // an https address: its redirects stay https
  };

  Options options;
  std::chrono::milliseconds quiet_spell{0};
  // Made by the constructor, then used by the network thread only (curl_multi_wakeup
  // excepted, which any thread may call).
  CURLM* multi = nullptr;

  // Frame thread only: refused before they got anywhere (bad address), finished on the
  // next poll, so every request ends on a later frame than the one that made it; and
  // the count of requests and jobs the frame has not yet seen done.
  std::vector<std::shared_ptr<WebRequest>> refused;
  int open = 0;

  // Shared by the frame, the network thread and the worker: what goes in and what comes
  // back. `finished_cv` tells a waiting wait() that something came back.
  std::mutex mutex;
  std::condition_variable finished_cv;
  std::vector<Pending> requests_queued;
  std::vector<Outcome> requests_finished;
  std::condition_variable_any jobs_ready;
  std::deque<std::shared_ptr<WebJob>> jobs_queued;
  std::vector<std::shared_ptr<WebJob>> jobs_finished;
  // Set by a thread that sleeps until woken (see kNap); whoever hands it work
  // then wakes it.
  bool network_asleep = false;
  bool worker_asleep = false;

  // Network thread only.
  std::list<Transfer> transfers;

  // Last: stopped and joined first, while everything they use still exists. The worker
  // drains its queue before it ends, so a cache write queued at exit is not lost; the
  // network thread drops what is still on the wire.
  std::jthread network;
  std::jthread worker;

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->outcome.body.size() + n > t->max_bytes) {
      t->over_cap = true;
      return 0;  // ends the transfer with a write error
    }
    t->outcome.body.append(data, n);
    return n;
  }

  void run_jobs(const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    auto last_work = std::chrono::steady_clock::now();
    for (;;) {
      const auto has_work = [this] { return !jobs_queued.empty(); };
      if (std::chrono::steady_clock::now() - last_work < quiet_spell) {
        jobs_ready.wait_for(lock, stop, kNap, has_work);
      } else {
        worker_asleep = true;
        jobs_ready.wait(lock, stop, has_work);
        worker_asleep = false;
      }
      if (jobs_queued.empty()) {
        if (stop.stop_requested()) {
          return;  // stop asked and nothing left
        }
        continue;
      }
      last_work = std::chrono::steady_clock::now();
      std::shared_ptr<WebJob> job = std::move(jobs_queued.front());
      jobs_queued.pop_front();
      lock.unlock();
      job->work_();
      job->work_ = nullptr;
      lock.lock();
      jobs_finished.push_back(std::move(job));
      finished_cv.notify_all();
    }
  }

  // The network thread: takes what the frame queued, moves every transfer on, hands
  // back those that ended, and sleeps on the sockets (woken early by a new request or
  // by the service going away).
  void run_network(const std::stop_token& stop) {
    std::vector<Pending> taken;
    std::vector<Outcome> ended;
    auto last_work = std::chrono::steady_clock::now();
    bool sleep = false;
    while (!stop.stop_requested()) {
      {
        const std::lock_guard lock(mutex);
        taken.swap(requests_queued);
        // Past a quiet spell with nothing to do: sleep until the frame wakes this.
        sleep = taken.empty() && transfers.empty() && std::chrono::steady_clock::now() - last_work >= quiet_spell;
        network_asleep = sleep;
      }
      if (!taken.empty() || !transfers.empty()) {
        last_work = std::chrono::steady_clock::now();
      }
      for (Pending& p : taken) {
        start(std::move(p), ended);
      }
      taken.clear();
      if (!transfers.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
          if (message->msg != CURLMSG_DONE) {
            continue;
          }
          char* owner = nullptr;
          curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
          if (owner != nullptr) {
            auto* t = reinterpret_cast<Transfer*>(owner);
            finish(*t, message->data.result);
            ended.push_back(std::move(t->outcome));
          }
        }
        transfers.remove_if([](const Transfer& t) { return t.easy == nullptr; });
      }
      if (!ended.empty()) {
        {
          const std::lock_guard lock(mutex);
          for (Outcome& o : ended) {
            requests_finished.push_back(std::move(o));
          }
        }
        ended.clear();
        finished_cv.notify_all();
      }
      // Ends early on socket activity, the engine's own timers or a wake.
      curl_multi_poll(multi, nullptr, 0, sleep ? 60000 : static_cast<int>(kNap.count()), nullptr);
    }
    for (Transfer& t : transfers) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
    }
    transfers.clear();
  }

  void start(Pending p, std::vector<Outcome>& ended) {
    Transfer& t = transfers.emplace_back();
    t.url = p.request->url();
    t.max_bytes = p.max_bytes;
    t.outcome.request = std::move(p.request);
    if (address_scheme(t.url).empty()) {
      t.outcome.error = "not a web address: \"" + t.url + "\"";
      ended.push_back(std::move(t.outcome));
      transfers.pop_back();
      return;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
      t.outcome.error = "the transfer could not be made";
      ended.push_back(std::move(t.outcome));
      transfers.pop_back();
      return;
    }
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // What came over https is never fetched again in the clear.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, p.secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.max_redirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.trusted_ca_file.empty()) {
      curl_easy_setopt(easy, CURLOPT_CAINFO, options.trusted_ca_file.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.max_bytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error_text.data());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char*>(&t));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "TrashRoute");
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      t.outcome.error = "the transfer could not be started";
      ended.push_back(std::move(t.outcome));
      transfers.pop_back();
    }
  }

  void finish(Transfer& t, CURLcode result) {
    Outcome& o = t.outcome;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    o.status = status;
    if (t.over_cap || result == CURLE_FILESIZE_EXCEEDED) {
      o.error = too_large(t.max_bytes);
    } else if (result == CURLE_PEER_FAILED_VERIFICATION) {
      // The server could not prove who it is (an unknown authority, another host's
      // certificate): nothing it sends is taken.
      o.error = "the server's certificate is not trusted";
      if (t.error_text[0] != '\0') {
        o.error += std::string(": ") + t.error_text.data();
      }
    } else if (result != CURLE_OK) {
      // The engine's name for the fault, then its details ("Timeout was reached:
      // Operation timed out after 15000 milliseconds ...").
      o.error = curl_easy_strerror(result);
      if (t.error_text[0] != '\0') {
        o.error += std::string(": ") + t.error_text.data();
      }
    } else if (status < 200 || status > 299) {
      o.error = "HTTP " + std::to_string(status);
    }
    if (!o.error.empty()) {
      o.body.clear();
      o.body.shrink_to_fit();
    }
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

WebRequests::WebRequests() : WebRequests(Options{}) {}

WebRequests::WebRequests(Options options) : options_(options), engine_(std::make_unique<Engine>()) {
  global_init();
  engine_->options = options_;
  engine_->quiet_spell = std::chrono::milliseconds(options_.quiet_spell_ms);
  engine_->multi = curl_multi_init();
  if (engine_->multi == nullptr) {
    report_error("web", "the transfer engine could not be made; every request will fail");
  }
}

WebRequests::~WebRequests() {
  Engine& e = *engine_;
  if (e.worker.joinable()) {
    e.worker.request_stop();
    e.worker.join();
  }
  if (e.network.joinable()) {
    e.network.request_stop();
    curl_multi_wakeup(e.multi);
    e.network.join();
  }
  if (e.multi != nullptr) {
    curl_multi_cleanup(e.multi);
  }
}

std::shared_ptr<const WebRequest> WebRequests::get(std::string url, std::size_t max_bytes) {
  Engine& e = *engine_;
  auto request = std::make_shared<WebRequest>();
  request->url_ = std::move(url);
  ++e.open;
  const std::string scheme = leading_scheme(request->url_);
  auto refuse = [&](std::string why) {
    request->error_ = std::move(why);
    e.refused.push_back(request);
    return request;
  };
  if (scheme.empty()) {
    return refuse("not a web address: \"" + request->url_ + "\"");
  }
  if (scheme != "http" && scheme != "https") {
    return refuse("only http and https addresses are fetched, not " + scheme + ":");
  }
  if (e.multi == nullptr) {
    return refuse("the transfer could not be made");
  }
  // The frame only queues: the transfer is made, connected and moved on by the
  // network thread, so no frame pays for setting one up.
  if (!e.network.joinable()) {
    e.network = std::jthread([&e](const std::stop_token& stop) { e.run_network(stop); });
  }
  bool wake = false;
  {
    const std::lock_guard lock(e.mutex);
    e.requests_queued.push_back(Engine::Pending{request, max_bytes, scheme == "https"});
    wake = std::exchange(e.network_asleep, false);
  }
  if (wake) {
    curl_multi_wakeup(e.multi);
  }
  return request;
}

std::shared_ptr<const WebJob> WebRequests::run_off_frame(std::function<void()> work) {
  auto job = std::make_shared<WebJob>();
  job->work_ = std::move(work);
  Engine& e = *engine_;
  if (!e.worker.joinable()) {
    e.worker = std::jthread([&e](const std::stop_token& stop) { e.run_jobs(stop); });
  }
  ++e.open;
  bool wake = false;
  {
    const std::lock_guard lock(e.mutex);
    e.jobs_queued.push_back(job);
    wake = std::exchange(e.worker_asleep, false);
  }
  if (wake) {
    e.jobs_ready.notify_one();
  }
  return job;
}

void WebRequests::poll() {
  Engine& e = *engine_;
  for (auto& r : std::exchange(e.refused, {})) {
    r->done_ = true;
    --e.open;
  }
  if (e.open == 0) {
    return;
  }
  std::vector<Outcome> outcomes;
  std::vector<std::shared_ptr<WebJob>> jobs;
  {
    const std::lock_guard lock(e.mutex);
    outcomes.swap(e.requests_finished);
    jobs.swap(e.jobs_finished);
  }
  for (Outcome& o : outcomes) {
    WebRequest& r = *o.request;
    r.body_ = std::move(o.body);
    r.error_ = std::move(o.error);
    r.status_ = o.status;
    r.done_ = true;
  }
  for (auto& job : jobs) {
    job->done_ = true;
  }
  e.open -= static_cast<int>(outcomes.size() + jobs.size());
}

void WebRequests::wait(int timeout_ms) {
  Engine& e = *engine_;
  if (e.open > 0 && e.refused.empty()) {
    std::unique_lock lock(e.mutex);
    e.finished_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&e] { return !e.requests_finished.empty() || !e.jobs_finished.empty(); });
  }
  poll();
}

int WebRequests::requests_in_flight() const { return engine_->open; }

void WebRequests::begin_frame(Runtime& /*runtime*/) { poll(); }

}  // namespace tr
