#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Runtime.h"

namespace tr {

// The game's analytics: each event sent is one JSON line
//   {"name": "...", "time": "2026-12-01T09:30:00.250Z", "session": "<32 hex digits>"}
// appended to analytics.jsonl in the data folder. The session id is drawn once, when
// the service is made (once per run of the game).
//
// send() never touches the disk: it queues the line for a writer thread of the
// service's own, so a frame never waits on a slow disk. Lines reach the file in the
// order they were sent; the destructor writes whatever is still queued and joins the
// writer. Before a line would take the file past `rotate_bytes` the file becomes
// analytics.jsonl.1 (replacing the older one) and a new file starts. Write errors are
// logged (once until a write succeeds again) and those lines are dropped.
//
// Switched off (the build setting `analytics` false), send() does nothing: no file,
// no thread, and nothing counts as sent.
//
// sent() is the list of names sent this run, for the automation harness; call it and
// send() from the frame loop only.
class AnalyticsService final : public System {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";
  static constexpr std::uintmax_t kRotateBytes = std::uintmax_t{1024} * 1024;

  using Clock = std::function<std::chrono::system_clock::time_point()>;

  struct Options {
    std::filesystem::path data_dir;
    bool enabled = true;
    std::uintmax_t rotate_bytes = kRotateBytes;
    // The time stamped on each event; the system clock unless a test fixes it.
    Clock clock;
  };

  explicit AnalyticsService(Options options);
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  void send(std::string_view name);

  [[nodiscard]] bool enabled() const { return options_.enabled; }
  [[nodiscard]] const std::string& session() const { return session_; }
  [[nodiscard]] const std::vector<std::string>& sent() const { return sent_; }
  [[nodiscard]] bool was_sent(std::string_view name) const;
  [[nodiscard]] std::filesystem::path file() const { return options_.data_dir / kFileName; }
  // Blocks until every line sent so far has been written (tests, shutdown paths).
  void flush();

 private:
  void write_loop();
  void write_line(const std::string& line);

  Options options_;
  std::string session_;
  std::vector<std::string> sent_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  bool writing_ = false;  // the writer holds lines taken from the queue
  bool stop_ = false;
  // Writer thread only.
  std::uintmax_t file_size_ = 0;
  bool size_known_ = false;
  bool failing_ = false;
  std::thread writer_;  // last: starts after everything it reads is made
};

// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC.
[[nodiscard]] std::string iso8601_utc(std::chrono::system_clock::time_point time);

}  // namespace tr
