#include "platform/linux/page_recovery.h"

#include "platform/linux/main_thread.h"
#include "platform/linux/page_scheme.h"
#include "platform/linux/shell_context.h"
#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

constexpr const char* kPageLost = "页面多次意外退出，请重新启动程序。";
constexpr const char* kPageLostStyle = "label { color: #e2e8f0; font-size: 16px; }";
constexpr const char* kPageLostTitle = "Error";

// Without its page the frameless window has no title bar to move it and no hide button, and a
// close request would only hide or minimise it: the message itself is the way out. Its OK, Return,
// Escape or close ends the program.
void AskToEnd(ShellState* state) {
  GtkWindow* window = state->window;
  // A hidden or minimised window would take a dialog that belongs to it out of sight too.
  const bool onScreen = gtk_widget_get_visible(GTK_WIDGET(window)) && !IsIconified(window);
  GtkWidget* dialog = gtk_message_dialog_new(onScreen ? window : nullptr, GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", kPageLost);
  gtk_window_set_title(GTK_WINDOW(dialog), kPageLostTitle);
  gtk_window_set_position(GTK_WINDOW(dialog),
                          onScreen ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer) {
                     if (gtk_main_level() > 0) gtk_main_quit();
                   }),
                   nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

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
  AskToEnd(state);
}

}  // namespace

void RecoverPage(ShellState* state) {
  if (!state->reloads.allow(ReloadBudget::Clock::now())) {
    state->gaveUp = true;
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
