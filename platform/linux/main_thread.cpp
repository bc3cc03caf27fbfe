/*
 * Hands a function to the default main context as a one-shot idle source.
 */
#include "platform/linux/main_thread.h"

#include <glib.h>

namespace platform::linux_shell {

void RunOnMainThread(std::function<void()> work) {
  // The heap copy is owned by the source: returning G_SOURCE_REMOVE runs it once, then the destroy
  // notify deletes it.
  auto* held = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace platform::linux_shell
