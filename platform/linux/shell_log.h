#pragma once

#include <string_view>

namespace platform::linux_shell {

// One line to the standard error stream, prefixed with the local date and time.
void ShellLog(std::string_view text);

}  // namespace platform::linux_shell
