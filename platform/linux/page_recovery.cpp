#include "platform/linux/page_recovery.h"

#include "platform/linux/main_thread.h"
#include "platform/linux/page_scheme.h"
#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

constexpr const char* kPageLost = "页面多次意外退出，请重新启动程序。";
constexpr const char* kPageLostStyle = "label { color: #e2e8f0; font-size: 16px; }";

// Main thread, outside the web view's own signal handlers.
void ShowPageLost(ShellState* state) {
  if (state->window == nullptr || state->webView == nullptr) return;
  // A web view without its process shows a blank or its last picture and takes no input. It is
  // taken out of the window and kept: destroying a web view whose process has just ended
  // crashed the engine.
  g_object_ref(state->webView);
  gtk_container_remove(GTK_CONTAINER(state->window), GTK_WIDGET(state->webView));
  state->webView = nullptr;

  GtkWidget* label = gtk_label_new(kPageLost);
  g_autoptr(GtkCssProvider) style = gtk_css_provider_new();
  if (gtk_css_provider_load_from_data(style, kPageLostStyle, -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gtk_container_add(GTK_CONTAINER(state->window), label);
  gtk_widget_show(label);
}

}  // namespace

void RecoverPage(ShellState* state) {
  if (!state->reloads.allow(ReloadBudget::Clock::now())) {
    ShellLog(kPageLost);
    RunOnMainThread([state] { ShowPageLost(state); });
    return;
  }
  ShellLog("desktop shell: loading the page again");
  // After the termination signal has run its course; the web view starts a new process for it.
  RunOnMainThread([state] {
    if (state->webView != nullptr) webkit_web_view_load_uri(state->webView, kPageStartUri);
  });
}

}  // namespace platform::linux_shell
