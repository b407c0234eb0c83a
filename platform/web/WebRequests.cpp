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
#include <thread>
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

struct WebRequests::Engine {
  struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    std::array<char, CURL_ERROR_SIZE> error_text{};
  };

  CURLM* multi = nullptr;
  std::list<Transfer> transfers;
  // Refused before they started (bad address): finished on the next poll, so every
  // request ends the same way, on a later frame than the one that made it.
  std::vector<std::shared_ptr<WebRequest>> refused;

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t n = size * count;
    if (request->body_.size() + n > request->max_bytes_) {
      request->over_cap_ = true;
      return 0;  // ends the transfer with a write error
    }
    request->body_.append(data, n);
    return n;
  }

  // Jobs: queued by the frame, run in order by the worker, handed back to the frame's
  // poll. `jobs_open` counts those the frame has not yet seen finished.
  std::mutex jobs_mutex;
  std::condition_variable_any jobs_ready;
  std::condition_variable jobs_finished_cv;
  std::deque<std::shared_ptr<WebJob>> jobs_queued;
  std::vector<std::shared_ptr<WebJob>> jobs_finished;
  int jobs_open = 0;
  // Last: stopped and joined first, while everything it uses still exists. It drains
  // the queue before it ends, so a cache write queued at exit is not lost.
  std::jthread worker;

  void run_jobs(const std::stop_token& stop) {
    std::unique_lock lock(jobs_mutex);
    for (;;) {
      jobs_ready.wait(lock, stop, [this] { return !jobs_queued.empty(); });
      if (jobs_queued.empty()) {
        return;  // stop asked and nothing left
      }
      std::shared_ptr<WebJob> job = std::move(jobs_queued.front());
      jobs_queued.pop_front();
      lock.unlock();
      job->work_();
      job->work_ = nullptr;
      lock.lock();
      jobs_finished.push_back(std::move(job));
      jobs_finished_cv.notify_all();
      if (multi != nullptr) {
        curl_multi_wakeup(multi);  // ends a wait() that sleeps on the sockets
      }
    }
  }

  void finish(Transfer& t, CURLcode result) {
    WebRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = status;
    if (r.over_cap_ || result == CURLE_FILESIZE_EXCEEDED) {
      r.error_ = too_large(r.max_bytes_);
    } else if (result != CURLE_OK) {
      // The engine's name for the fault, then its details ("Timeout was reached:
      // Operation timed out after 15000 milliseconds ...").
      r.error_ = curl_easy_strerror(result);
      if (t.error_text[0] != '\0') {
        r.error_ += std::string(": ") + t.error_text.data();
      }
    } else if (status < 200 || status > 299) {
      r.error_ = "HTTP " + std::to_string(status);
    }
    if (!r.error_.empty()) {
      r.body_.clear();
    }
    r.done_ = true;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

WebRequests::WebRequests() : WebRequests(Options{}) {}

WebRequests::WebRequests(Options options) : options_(options), engine_(std::make_unique<Engine>()) {
  global_init();
  engine_->multi = curl_multi_init();
  if (engine_->multi == nullptr) {
    report_error("web", "the transfer engine could not be made; every request will fail");
  }
}

WebRequests::~WebRequests() {
  if (engine_->worker.joinable()) {
    engine_->worker.request_stop();
    engine_->worker.join();
  }
  for (auto& t : engine_->transfers) {
    if (t.easy != nullptr) {
      curl_multi_remove_handle(engine_->multi, t.easy);
      curl_easy_cleanup(t.easy);
    }
  }
  if (engine_->multi != nullptr) {
    curl_multi_cleanup(engine_->multi);
  }
}

std::shared_ptr<const WebRequest> WebRequests::get(std::string url, std::size_t max_bytes) {
  auto request = std::make_shared<WebRequest>();
  request->url_ = url;
  request->max_bytes_ = max_bytes;
  const std::string scheme = address_scheme(url);
  auto refuse = [&](std::string why) {
    request->error_ = std::move(why);
    engine_->refused.push_back(request);
    return request;
  };
  if (scheme.empty()) {
    return refuse("not a web address: \"" + url + "\"");
  }
  if (scheme != "http" && scheme != "https") {
    return refuse("only http and https addresses are fetched, not " + scheme + ":");
  }
  CURL* easy = engine_->multi != nullptr ? curl_easy_init() : nullptr;
  if (easy == nullptr) {
    return refuse("the transfer could not be made");
  }
  Engine::Transfer& t = engine_->transfers.emplace_back();
  t.easy = easy;
  t.request = request;
  curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.max_redirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.total_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error_text.data());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char*>(&t));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "TrashRoute");
  if (curl_multi_add_handle(engine_->multi, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    engine_->transfers.pop_back();
    return refuse("the transfer could not be started");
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
  {
    const std::lock_guard lock(e.jobs_mutex);
    e.jobs_queued.push_back(job);
    ++e.jobs_open;
  }
  e.jobs_ready.notify_one();
  return job;
}

void WebRequests::poll() {
  for (auto& r : std::exchange(engine_->refused, {})) {
    r->done_ = true;
  }
  std::vector<std::shared_ptr<WebJob>> finished;
  {
    const std::lock_guard lock(engine_->jobs_mutex);
    finished.swap(engine_->jobs_finished);
    engine_->jobs_open -= static_cast<int>(finished.size());
  }
  for (auto& job : finished) {
    job->done_ = true;
  }
  if (engine_->multi == nullptr || engine_->transfers.empty()) {
    return;
  }
  int running = 0;
  curl_multi_perform(engine_->multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(engine_->multi, &queued)) {
    if (message->msg != CURLMSG_DONE) {
      continue;
    }
    char* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    if (owner != nullptr) {
      engine_->finish(*reinterpret_cast<Engine::Transfer*>(owner), message->data.result);
    }
  }
  engine_->transfers.remove_if([](const Engine::Transfer& t) { return t.easy == nullptr; });
}

void WebRequests::wait(int timeout_ms) {
  Engine& e = *engine_;
  if (e.multi != nullptr && !e.transfers.empty()) {
    // A job that ends meanwhile wakes this (curl_multi_wakeup).
    curl_multi_poll(e.multi, nullptr, 0, timeout_ms, nullptr);
  } else {
    std::unique_lock lock(e.jobs_mutex);
    if (e.jobs_open > 0) {
      e.jobs_finished_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [&e] { return !e.jobs_finished.empty(); });
    }
  }
  poll();
}

int WebRequests::requests_in_flight() const {
  int jobs = 0;
  {
    const std::lock_guard lock(engine_->jobs_mutex);
    jobs = engine_->jobs_open;
  }
  return static_cast<int>(engine_->transfers.size() + engine_->refused.size()) + jobs;
}

void WebRequests::begin_frame(Runtime& /*runtime*/) { poll(); }

}  // namespace tr
