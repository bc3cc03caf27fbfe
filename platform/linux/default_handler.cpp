#include "platform/linux/default_handler.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/linux/stop_signals.h"

namespace platform::linux_shell {

std::string OpenWithDefaultHandler(const char* uri) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* scheme = g_uri_parse_scheme(uri);
  g_autoptr(GAppInfo) app = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
  if (app != nullptr && G_IS_DESKTOP_APP_INFO(app)) {
    GList uris{const_cast<char*>(uri), nullptr, nullptr};
    // Our blocked stop signals would otherwise be inherited by the handler.
    if (!g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr,
                                                   G_SPAWN_SEARCH_PATH, UnblockStopSignalsInChild,
                                                   nullptr, nullptr, nullptr, &error)) {
      return error->message;
    }
    return "";
  }
  // No desktop entry to start: GIO finds another way, or reports why it cannot. Whatever it
  // starts from this thread must not inherit the block either.
  StopSignalsUnblocked unblocked;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) return error->message;
  return "";
}

}  // namespace platform::linux_shell
