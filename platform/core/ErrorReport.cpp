#include "platform/core/ErrorReport.h"

#include "platform/core/Log.h"

namespace tr {

std::string ErrorChannel::place() const {
  std::string_view file = where_.file_name();
  if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  return std::string(file) + ":" + std::to_string(where_.line());
}

void error_report::write(const ErrorChannel& channel, std::string_view message, bool once) {
  std::string line;
  line.reserve(channel.name().size() + channel.subject().size() + message.size() + 40);
  line += channel.name();
  if (!channel.subject().empty()) {
    line += " on ";
    line += channel.subject();
  }
  line += ": ";
  line += message;
  if (once) {
    // The key is the site and the message: the same bad value from the same call is said
    // once, another value or another call is said again.
    const SourceLocation& where = channel.where();
    const std::string key = std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
                            std::to_string(where.column()) + "\n" + line;
    if (!Log::global().first_time(key)) {
      return;
    }
  }
  line += " (";
  line += channel.place();
  line += ")";
  Log::global().write(LogLevel::Error, line);
}

}  // namespace tr
