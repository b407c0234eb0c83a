/*
 * A process-wide log that sends each line to a bounded history, optionally to stderr, and to a
 * file while one is open. The mutex guards this shared state, so threads may write while others
 * read or reconfigure.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace tr {

Log& Log::global() {
  static Log log;
  return log;
}

void Log::write(LogLevel level, std::string_view line) {
  const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Debug ? "debug: " : "");
  std::string text = std::string(prefix) + std::string(line);
  std::lock_guard lock(mutex_);
  if (history_.size() >= kHistoryLimit) {
    // Dropping the older half at once spares shifting the whole vector on every line after the
    // limit is reached.
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(kHistoryLimit / 2));
  }
  history_.push_back(text);
  // The threshold limits only the echo; history and file receive every level.
  if (echo_ && level >= threshold_) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  if (file_ != nullptr) {
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
  }
}

void Log::open_file(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  // If opening fails, file_ is null and write() skips the file.
  file_ = std::fopen(file.c_str(), "a");
}

void Log::close_file() {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Log::set_threshold(LogLevel level) {
  std::lock_guard lock(mutex_);
  threshold_ = level;
}

LogLevel Log::threshold() const {
  std::lock_guard lock(mutex_);
  return threshold_;
}

void Log::set_echo_to_stderr(bool echo) {
  std::lock_guard lock(mutex_);
  echo_ = echo;
}

bool Log::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(history_.begin(), history_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::vector<std::string> Log::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

void Log::clear_history() {
  std::lock_guard lock(mutex_);
  history_.clear();
  said_once_.clear();
}

bool Log::first_time(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Once full, the set stops growing: known keys stay silent, but a new key returns true every
  // time.
  if (said_once_.size() >= kOnceLimit) {
    return !said_once_.contains(key);
  }
  return said_once_.insert(key).second;
}

}  // namespace tr
