#pragma once

#include <gtk/gtk.h>

#include "platform/shell.h"

namespace platform::linux_shell {

// The hidden, undecorated main window at its sizes, colour, title and icons, centred in the work
// area of its monitor. What a close request does is the shell's to connect.
GtkWindow* CreateMainWindow(const WindowOptions& options);

// Left or top edge that centres a window of the given size in the work area (integer division).
int CentredStart(int areaStart, int areaSize, int windowSize);

}  // namespace platform::linux_shell
