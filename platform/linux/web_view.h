#pragma once

#include "platform/linux/shell_state.h"
#include "platform/shell.h"

namespace platform::linux_shell {

// The web view that fills the main window: its profile folder, settings, User-Agent token, the
// page's pseudo origin and the page's bridge. Null when the web view cannot be made.
WebKitWebView* CreateWebView(ShellState* state, const WindowOptions& options);

// The folder under the user's configuration folder named like the executable file.
std::string ProfileFolder();

}  // namespace platform::linux_shell
