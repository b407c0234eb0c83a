#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tr {

enum class LogLevel { Debug = 0, Info = 1, Error = 2 };

// The game's log: every line goes to stderr (at or above the threshold), to the log
// file in the data folder once one is opened, and to an in-memory history that the
// automation harness searches. Safe to call from any thread; lines keep their order.
class Log {
 public:
  static Log& global();

  void write(LogLevel level, std::string_view line);

  // Opens (appending) the log file; earlier lines are not copied into it.
  void open_file(const std::filesystem::path& file);
  void close_file();

  void set_threshold(LogLevel level);
  [[nodiscard]] LogLevel threshold() const;
  void set_echo_to_stderr(bool echo);

  // True the first time `key` is asked for since the history was last cleared (at most
  // kOnceLimit keys are remembered; past that every key is new). Backs the once-only
  // error reports of ErrorReport.h.
  [[nodiscard]] bool first_time(const std::string& key);

  // True when some line written so far contains `text`.
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] std::vector<std::string> history() const;
  void clear_history();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> history_;
  std::unordered_set<std::string> said_once_;
  std::FILE* file_ = nullptr;
  LogLevel threshold_ = LogLevel::Info;
  bool echo_ = true;
  // Bounds memory in long sessions; the file keeps everything.
  static constexpr std::size_t kHistoryLimit = 200000;
  static constexpr std::size_t kOnceLimit = 4096;
};

inline void log_info(std::string_view line) { Log::global().write(LogLevel::Info, line); }
// A line made whole elsewhere (the content reader's "FILE: WHERE: MEMBER: what"); every
// other error goes through report_error in ErrorReport.h, which names its channel and place.
inline void log_error(std::string_view line) { Log::global().write(LogLevel::Error, line); }
inline void log_debug(std::string_view line) {
  if (Log::global().threshold() <= LogLevel::Debug) {
    Log::global().write(LogLevel::Debug, line);
  }
}

}  // namespace tr
