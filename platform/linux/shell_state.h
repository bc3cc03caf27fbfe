// What the shell keeps for the main window while it runs. Touched on the main thread only, but for
// hideable.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "platform/common/page_server.h"
#include "platform/common/reload_budget.h"

namespace platform::linux_shell {

// The web view's last button press, for handing the window to the window manager's move or
// resize: inside a script-message handler there is no current event to take them from.
struct LastPress {
  bool down = false;
  guint button = 0;
  double rootX = 0;
  double rootY = 0;
  guint32 time = 0;
};

struct ShellState {
  GtkWindow* window = nullptr;       // null once destroyed
  WebKitWebView* webView = nullptr;  // null once destroyed, or given up after its process ended
  bool firstLoadHandled = false;
  // The web view's drawing waits for the page's first frame on screen (see web_view.cpp).
  bool pageFrameReady = false;
  guint pageFrameWait = 0;  // the source that stops waiting for it, while one runs
  LastPress press;
  std::unique_ptr<PageServer> pages;
  // Loads of the page after its process ended: three within a minute at most.
  ReloadBudget reloads{3, std::chrono::minutes(1)};
  // Set once that budget is spent and the page given up: the run has failed.
  bool gaveUp = false;
  // Set from the tray's thread, read here when the window is to be hidden.
  std::atomic<bool> hideable{false};
  // While no panel holds the icon: the source that brings a hidden window to the task bar once
  // the loss has lasted.
  guint panelGrace = 0;
};

}  // namespace platform::linux_shell
