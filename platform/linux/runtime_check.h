#pragma once

#include <string>

#include "platform/common/runtime_version.h"
#include "platform/linux/stop_signals.h"

namespace platform::linux_shell {

// The version of the WebKitGTK library loaded at run time.
RuntimeVersion InstalledRuntime();

// Before any window: when installed is too old, shows the "Missing Requirements" dialog (OK opens
// the runtime's download page) and returns the run's error; otherwise returns "". A stop signal
// while the dialog is up answers it as Cancel does.
std::string CheckRuntime(const RuntimeVersion& installed, StopSignals& stops);

}  // namespace platform::linux_shell
