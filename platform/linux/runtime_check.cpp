/*
 * Before any window opens, checks whether the loaded WebKitGTK is too old and asks the user about
 * fetching a newer one. CheckRuntime returns "" when nothing is missing. Otherwise it runs a modal
 * dialog and returns an error whatever the answer.
 */
#include "platform/linux/runtime_check.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/linux/default_handler.h"

namespace platform::linux_shell {

RuntimeVersion InstalledRuntime() {
  return {webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()};
}

std::string CheckRuntime(const RuntimeVersion& installed, StopSignals& stops) {
  std::optional<std::string> text = MissingRequirementsText(installed);
  if (!text) return "";

  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK_CANCEL, "%s", text->c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kMissingRequirementsTitle);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  stops.onStop([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
  gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  // Cleared before the dialog is destroyed, so a later stop signal never answers a widget that is
  // gone.
  stops.onStop(nullptr);
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();

  if (answer == GTK_RESPONSE_OK) {
    std::string error = OpenWithDefaultHandler(kRuntimeDownloadPage);
    if (!error.empty()) return error;
  }
  return kRuntimeInstallFailed;
}

}  // namespace platform::linux_shell
