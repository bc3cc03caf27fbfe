/*
 * Timestamps a line with the local date and time and writes it to standard error in one fputs
 * call.
 */
#include "platform/linux/shell_log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace platform::linux_shell {

void ShellLog(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line = std::string(stamp) + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace platform::linux_shell
