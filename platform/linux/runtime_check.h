#pragma once

#include <string>

#include "platform/common/runtime_version.h"

namespace platform::linux_shell {

// The version of the WebKitGTK library loaded at run time.
RuntimeVersion InstalledRuntime();

// Before any window: when installed is too old, shows the "Missing Requirements" dialog (OK opens
// the runtime's download page) and returns the run's error; otherwise returns "".
std::string CheckRuntime(const RuntimeVersion& installed);

}  // namespace platform::linux_shell
