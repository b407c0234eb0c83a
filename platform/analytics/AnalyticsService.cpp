/*
 * Turns each event name into a JSON line on the caller's thread and hands it to one writer thread
 * through a queue guarded by a mutex. send() pushes and signals, write_loop() takes the whole
 * queue and writes it with the mutex released, and flush() waits until the queue is empty and no
 * batch is in progress. The file size and failure state are touched by the writer thread alone, so
 * they need no lock.
 */
#include "platform/analytics/AnalyticsService.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace {

std::string draw_session_id() {
  std::random_device device;
  std::mt19937_64 engine((std::uint64_t(device()) << 32) ^ device());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int word = 0; word < 2; ++word) {
    std::uint64_t bits = engine();
    for (int i = 0; i < 16; ++i) {
      id += kHex[bits & 0xF];
      bits >>= 4;
    }
  }
  return id;
}

}  // namespace

std::string iso8601_utc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = time.time_since_epoch();
  // Rounds down rather than toward zero, so the millisecond part is never negative: 250 ms before
  // the epoch gives second -1 and 750 ms, printed as 1969-12-31T23:59:59.750Z.
  const auto whole = floor<seconds>(since_epoch);
  const auto millis = duration_cast<milliseconds>(since_epoch - whole).count();
  const std::time_t t = system_clock::to_time_t(system_clock::time_point(whole));
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::array<char, 40> text{};
  const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  std::array<char, 8> fraction{};
  std::snprintf(fraction.data(), fraction.size(), ".%03dZ", static_cast<int>(millis));
  return std::string(text.data(), n) + fraction.data();
}

AnalyticsService::AnalyticsService(Options options) : options_(std::move(options)), session_(draw_session_id()) {
  if (!options_.clock) {
    options_.clock = [] { return std::chrono::system_clock::now(); };
  }
  // When disabled, writer_ stays unjoinable, which is what the destructor and flush() test to
  // return early.
  if (options_.enabled) {
    writer_ = std::thread([this] { write_loop(); });
  }
}

AnalyticsService::~AnalyticsService() {
  if (!writer_.joinable()) {
    return;
  }
  {
    // Set under the mutex so the writer cannot check its wait condition, miss the change and then
    // sleep through the notification.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void AnalyticsService::send(std::string_view name) {
  if (!options_.enabled) {
    return;
  }
  const nlohmann::json event = {
      {"name", std::string(name)}, {"time", iso8601_utc(options_.clock())}, {"session", session_}};
  // Replacement of invalid UTF-8 keeps a bad name from throwing on the frame.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  sent_.emplace_back(name);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
  }
  wake_.notify_one();
}

bool AnalyticsService::was_sent(std::string_view name) const {
  return std::find(sent_.begin(), sent_.end(), name) != sent_.end();
}

void AnalyticsService::flush() {
  if (!writer_.joinable()) {
    return;
  }
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void AnalyticsService::write_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // A stop request with lines still queued goes through another batch first; the thread ends
    // only on an empty queue.
    if (queue_.empty()) {
      return;  // stopping with everything written
    }
    std::deque<std::string> batch;
    batch.swap(queue_);
    // The swap has already emptied the queue, so without this flag flush() would return while the
    // batch is still being written.
    writing_ = true;
    lock.unlock();
    for (const std::string& line : batch) {
      write_line(line);
    }
    lock.lock();
    writing_ = false;
    drained_.notify_all();
  }
}

void AnalyticsService::write_line(const std::string& line) {
  const std::filesystem::path path = file();
  std::error_code ec;
  if (!size_known_) {
    const auto size = std::filesystem::file_size(path, ec);
    file_size_ = ec ? 0 : size;
    size_known_ = true;
  }
  // Reaching the limit exactly is allowed: with a limit of 100, 80 + 20 stays and 90 + 20 rotates.
  // An empty file never rotates, so an oversized line is still written.
  if (file_size_ > 0 && file_size_ + line.size() > options_.rotate_bytes) {
    std::filesystem::path old = path;
    old += ".1";
    std::filesystem::rename(path, old, ec);
    if (ec) {
      report_error("analytics", "cannot rotate ", path.string(), ": ", ec.message(), "; the file keeps growing");
    } else {
      file_size_ = 0;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << line;
  out.flush();
  if (!out) {
    if (!failing_) {
      report_error("analytics", "cannot write ", path.string(), "; events are dropped until it can");
    }
    failing_ = true;
    // A failed write may have left part of the line in the file, so the next call measures the
    // size again.
    size_known_ = false;
    return;
  }
  failing_ = false;
  file_size_ += line.size();
}

}  // namespace tr
