#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/linux/main_window.h"
#include "platform/linux/page_scheme.h"
#include "platform/linux/runtime_check.h"
#include "platform/linux/shell_context.h"
#include "platform/linux/shell_log.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/web_view.h"
#include "platform/shell.h"

namespace platform {
namespace {

using linux_shell::ShellContext;
using linux_shell::ShellState;

void OnWindowDestroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  state->window = nullptr;
  state->webView = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  linux_shell::HideWindow(static_cast<ShellState*>(data));
  return TRUE;  // the window stays
}

std::string DisplayError() {
  const char* name = gdk_get_display_arg_name();
  if (name == nullptr) name = g_getenv("DISPLAY");
  return std::string("cannot open display: ") + (name != nullptr ? name : "");
}

// GTK and the web engine join the session bus on the main thread; this joins it for them, early.
void JoinSessionBus() {
  g_autoptr(GError) error = nullptr;
  // Kept for good: GLib hands this one connection to every later user in the process.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Without a bus, GTK and the web engine meet the same failure later and go on without one.
  static_cast<void>(bus);
}

}  // namespace

RunEnd Run(const WindowOptions& options) {
  // First, so that a stop signal ends even a start that hangs. It lives until the process ends, as
  // its thread does.
  auto* stops = new linux_shell::StopSignals();
  // The application id names the window to the desktop: WM_CLASS on X11, app_id on Wayland. The
  // name goes before GTK starts; GTK's start sets the class from it, capitalised, so it goes after.
  g_set_prgname(QUORAVEL_APP_ID);
  if (!gtk_init_check(nullptr, nullptr)) return {DisplayError()};
  gdk_set_program_class(QUORAVEL_APP_ID);

  // Both live until the process ends: other threads may still hold the context after Run returns.
  auto* state = new ShellState();
  auto* ctx = new ShellContext(state);

  std::string runtimeError = linux_shell::CheckRuntime(linux_shell::InstalledRuntime(), *stops);
  if (!runtimeError.empty()) return {runtimeError};
  // A signal during start-up quits as soon as the main loop runs.
  stops->onStop([ctx] { ctx->quit(); });

  // Before the signals are blocked: whoever joins the session bus first may start it (autolaunch),
  // and a bus started from a blocked thread hands the block on to everything that it starts.
  JoinSessionBus();
  stops->blockForHelpers();

  state->window = linux_shell::CreateMainWindow(options);
  g_signal_connect(state->window, "destroy", G_CALLBACK(OnWindowDestroyed), state);
  if (options.hideOnClose) {
    g_signal_connect(state->window, "delete-event", G_CALLBACK(OnDeleteEvent), state);
  }
  WebKitWebView* view = linux_shell::CreateWebView(state, options);
  if (view == nullptr) {
    linux_shell::ShellLog("desktop shell: the web view cannot be created");
    std::fflush(stderr);
    std::_Exit(1);
  }
  gtk_container_add(GTK_CONTAINER(state->window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));

  webkit_web_view_load_uri(view, linux_shell::kPageStartUri);
  if (options.onStartup) {
    std::thread([hook = options.onStartup, ctx] {
      linux_shell::UnblockStopSignalsInThisThread();
      hook(ctx);
    }).detach();
  }

  gtk_main();

  if (state->window != nullptr) gtk_widget_destroy(GTK_WIDGET(state->window));
  if (options.onShutdown) options.onShutdown(ctx);
  return {"", state->gaveUp};
}

}  // namespace platform
