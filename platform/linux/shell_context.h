#pragma once

#include "platform/linux/shell_state.h"
#include "platform/shell.h"

namespace platform::linux_shell {

// The application context handed to the hooks: it queues every window operation to the main thread.
class ShellContext final : public Context {
 public:
  explicit ShellContext(ShellState* state) : state_(state) {}

  void quit() override;
  void show() override;
  void unminimise() override;
  void setHideable(bool hideable) override;

 private:
  ShellState* state_;
};

// Whether the window is minimised.
bool IsIconified(GtkWindow* window);

// Shows the window for the first completed navigation (or a crashed web process) only once.
void ShowFirstTime(ShellState* state);

// Hides the window for a close request or the page's hide request while something can show it
// again; otherwise minimises it, so that the task bar still can.
void HideWindow(ShellState* state);

}  // namespace platform::linux_shell
