#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

// The one way the runtime and the game report an error line. A line names its channel
// (the subsystem or component that speaks: "physics", "GameplayUIManager"), says what
// went wrong and what was done instead, and ends with the place in the source that
// wrote it:
//
//   error: physics: ignored a step of -0.5 s (PhysicsWorld.cpp:237)
//
// The message is given as parts, joined as they are: text, numbers (integers in full,
// floating-point numbers in their shortest form that reads back), single characters.
// These calls never throw and never stop the game; what to report, and how often, is
// the error policy in docs/architecture.md.

namespace tr {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Where the library has no std::source_location (clang 14 reading GCC 12's library, as
// the clang-tidy run does): the same answers, from the compiler's builtins.
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          const char* function = __builtin_FUNCTION(),
                                          std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }
  [[nodiscard]] constexpr const char* file_name() const noexcept { return file_; }
  [[nodiscard]] constexpr const char* function_name() const noexcept { return function_; }
  [[nodiscard]] constexpr std::uint_least32_t line() const noexcept { return line_; }
  [[nodiscard]] constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

// A channel and the source location of the call that names it. Written as a plain
// string at the call (`report_error("physics", ...)`): the location is taken there.
// The channel is usually a fixed name; a made one (a scene file and object, for the
// lines about that object) lives until the end of the report's statement, which is all
// the channel needs.
class ErrorChannel {
 public:
  // Implicit on purpose: the default argument is evaluated at the caller's line.
  // NOLINTBEGIN(google-explicit-constructor,hicpp-explicit-conversions)
  ErrorChannel(const char* name, SourceLocation where = SourceLocation::current()) : name_(name), where_(where) {}
  ErrorChannel(std::string_view name, SourceLocation where = SourceLocation::current()) : name_(name), where_(where) {}
  ErrorChannel(const std::string& name, SourceLocation where = SourceLocation::current())
      : name_(name), where_(where) {}
  // NOLINTEND(google-explicit-constructor,hicpp-explicit-conversions)
  // The channel speaking of one thing, an object of the scene most often:
  // `report_error({"BoxCollider", object().path()}, ...)` writes "BoxCollider on PATH: ...".
  ErrorChannel(const char* name, std::string_view subject, SourceLocation where = SourceLocation::current())
      : name_(name), subject_(subject), where_(where) {}

  [[nodiscard]] std::string_view name() const { return name_; }
  // What the line is about; empty for the channel as a whole.
  [[nodiscard]] std::string_view subject() const { return subject_; }
  [[nodiscard]] const SourceLocation& where() const { return where_; }
  // "File.cpp:123": the file's own name (no folders) and the line.
  [[nodiscard]] std::string place() const;

 private:
  std::string_view name_;
  std::string_view subject_;
  SourceLocation where_;
};

namespace error_report {

inline void append(std::string& out, std::string_view text) { out += text; }
inline void append(std::string& out, const char* text) { out += text == nullptr ? "(null)" : text; }
inline void append(std::string& out, char c) { out += c; }
inline void append(std::string& out, bool b) { out += b ? "true" : "false"; }

template <typename T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) void append(std::string& out, T value) {
  out += std::to_string(value);
}

template <std::floating_point T>
void append(std::string& out, T value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, error == std::errc() ? end : buffer);
}

template <typename T>
requires std::is_convertible_v<const T&, std::string_view> &&(!std::is_same_v<std::decay_t<T>, const char*>)&&(
    !std::is_same_v<std::decay_t<T>, char*>)void append(std::string& out, const T& text) {
  out += std::string_view(text);
}

// Writes "channel: message (place)" ("channel on subject: ..." with a subject) at error level; with `once`, only the
// first time this site writes this message since the log's history was last cleared.
void write(const ErrorChannel& channel, std::string_view message, bool once);

}  // namespace error_report

// The parts joined into one message, formatted as a report formats them.
template <typename... Parts>
[[nodiscard]] std::string message(const Parts&... parts) {
  std::string out;
  (error_report::append(out, parts), ...);
  return out;
}

// Reports every time it is called.
template <typename... Parts>
void report_error(const ErrorChannel& channel, const Parts&... parts) {
  error_report::write(channel, message(parts...), false);
}

// Reports the first time this call site sees this message; repeats (a bad value sent
// every step) are dropped. The memory of what was said is bounded and cleared with the
// log's history.
template <typename... Parts>
void report_error_once(const ErrorChannel& channel, const Parts&... parts) {
  error_report::write(channel, message(parts...), true);
}

}  // namespace tr

// Check-and-return forms for a broken invariant: when `failed` holds, the line is
// reported and the function returns (the safe value). They never abort.
#define TR_RETURN_IF(failed, channel, ...)                                       \
  do {                                                                           \
    if (failed) [[unlikely]] {                                                   \
      ::tr::report_error(::tr::ErrorChannel(channel), __VA_ARGS__); /* NOLINT */ \
      return;                                                                    \
    }                                                                            \
  } while (false)

#define TR_RETURN_VALUE_IF(failed, safe_value, channel, ...)                     \
  do {                                                                           \
    if (failed) [[unlikely]] {                                                   \
      ::tr::report_error(::tr::ErrorChannel(channel), __VA_ARGS__); /* NOLINT */ \
      return safe_value;                                                         \
    }                                                                            \
  } while (false)
