#pragma once

#include <string>

namespace platform::linux_shell {

// Opens uri with the user's default handler for its scheme, as a process of its own that takes
// interrupt and termination signals as usual. Returns "" or the failure's text.
std::string OpenWithDefaultHandler(const char* uri);

}  // namespace platform::linux_shell
