#pragma once

#include "platform/common/bridge_message.h"
#include "platform/linux/shell_state.h"

namespace platform::linux_shell {

// Records the web view's button presses and releases for StartWindowMove/StartWindowResize.
void TrackPresses(ShellState* state);

// Hands the window to the window manager's move or resize loop, as a press on its caption or
// border would, using the last press while its button is still down.
void StartWindowMove(ShellState* state);
void StartWindowResize(ShellState* state, ResizeEdge edge);

}  // namespace platform::linux_shell
