// The line logger of the tray: one dated line per entry on the standard error stream.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace app {

// "YYYY/MM/DD HH:MM:SS " from the local time, then format with the error's text in place of
// "%v", then a line feed.
std::string FormatLogLine(const std::tm& local, std::string_view format, std::string_view error);

// Writes one entry, stamped with the current local time, to the standard error stream.
void LogError(std::string_view format, std::string_view error);

}  // namespace app
