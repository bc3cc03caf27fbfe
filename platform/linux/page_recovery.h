// What the shell does when the page's web process has ended (a crash, the memory limit, a kill).
#pragma once

#include "platform/linux/shell_state.h"

namespace platform::linux_shell {

// The page is loaded again (its drafts are in local storage), within the state's reload budget;
// once that is spent, the window shows a short message in place of the dead page, and logs it.
void RecoverPage(ShellState* state);

}  // namespace platform::linux_shell
