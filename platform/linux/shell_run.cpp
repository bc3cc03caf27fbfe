#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/linux/main_window.h"
#include "platform/linux/page_scheme.h"
#include "platform/linux/runtime_check.h"
#include "platform/linux/shell_context.h"
#include "platform/linux/shell_log.h"
#include "platform/linux/web_view.h"
#include "platform/shell.h"

namespace platform {
namespace {

using linux_shell::ShellContext;
using linux_shell::ShellState;

gboolean OnStopSignal(gpointer data) {
  std::fputs("\nCtrl+C detected. Shutting down...\n", stderr);
  static_cast<Context*>(data)->quit();
  return G_SOURCE_CONTINUE;
}

void OnWindowDestroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  state->window = nullptr;
  state->webView = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

std::string DisplayError() {
  const char* name = gdk_get_display_arg_name();
  if (name == nullptr) name = g_getenv("DISPLAY");
  return std::string("cannot open display: ") + (name != nullptr ? name : "");
}

}  // namespace

std::string Run(const WindowOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) return DisplayError();

  // Both live until the process ends: other threads may still hold the context after Run returns.
  auto* state = new ShellState();
  auto* ctx = new ShellContext(state);
  // Handled from here on: a signal during start-up quits as soon as the main loop runs.
  g_unix_signal_add(SIGINT, OnStopSignal, ctx);
  g_unix_signal_add(SIGTERM, OnStopSignal, ctx);

  std::string runtimeError = linux_shell::CheckRuntime(linux_shell::InstalledRuntime());
  if (!runtimeError.empty()) return runtimeError;

  WebKitWebView* view = linux_shell::CreateWebView(state, options);
  if (view == nullptr) {
    linux_shell::ShellLog("desktop shell: the web view cannot be created");
    std::fflush(stderr);
    std::_Exit(1);
  }
  // The web view's helper processes start with its first load; the window is made meanwhile.
  webkit_web_view_load_uri(view, linux_shell::kPageStartUri);

  state->window = linux_shell::CreateMainWindow(options);
  g_signal_connect(state->window, "destroy", G_CALLBACK(OnWindowDestroyed), state);
  gtk_container_add(GTK_CONTAINER(state->window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  if (options.onStartup) {
    std::thread([hook = options.onStartup, ctx] { hook(ctx); }).detach();
  }

  gtk_main();

  if (state->window != nullptr) gtk_widget_destroy(GTK_WIDGET(state->window));
  if (options.onShutdown) options.onShutdown(ctx);
  return "";
}

}  // namespace platform
