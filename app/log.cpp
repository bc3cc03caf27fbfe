/*
 * Formats and writes timestamped error lines: LogError reads the clock and converts it with
 * localtime_r, and FormatLogLine builds the text.
 */
#include "app/log.h"

#include <cstdio>

namespace app {

std::string FormatLogLine(const std::tm& local, std::string_view format, std::string_view error) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string line = stamp;
  constexpr std::string_view kPlaceholder = "%v";
  // Only the first "%v" takes the error: "open: %v" with error "x" gives "open: x", and a format
  // without one drops the error.
  const auto at = format.find(kPlaceholder);
  if (at == std::string_view::npos) {
    line += format;
  } else {
    line += format.substr(0, at);
    line += error;
    line += format.substr(at + kPlaceholder.size());
  }
  line += '\n';
  return line;
}

void LogError(std::string_view format, std::string_view error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string line = FormatLogLine(local, format, error);
  // One write per entry, so entries from different threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace app
