// Loads one page in a bare WebKitGTK window and reports what a test outside can't see: every new
// document title as a line "title <text>" on standard output, and how the page ended. The page
// under test writes its state into its title. Exit status: 0 when ended from outside (SIGTERM), 2
// when the page failed to load, 3 when its web process died, 4 when the time allowed ran out.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

int exitStatus = 0;

void Finish(int status) {
  exitStatus = status;
  gtk_main_quit();
}

void OnTitle(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  std::printf("title %s\n", title != nullptr ? title : "");
  std::fflush(stdout);
}

void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  std::printf("terminated %s\n",
              reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory-limit" : "crashed");
  std::fflush(stdout);
  Finish(3);
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
  std::printf("load-failed %s: %s\n", uri, error->message);
  std::fflush(stdout);
  Finish(2);
  return TRUE;
}

gboolean OnTimeLimit(gpointer) {
  std::printf("time-limit\n");
  std::fflush(stdout);
  Finish(4);
  return G_SOURCE_REMOVE;
}

gboolean OnTerminate(gpointer) {
  Finish(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <url> <seconds allowed>\n", argv[0]);
    return 1;
  }
  const unsigned seconds = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 728);
  // Nothing of one run may reach the next: storage stays in memory.
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new_ephemeral();
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(data);
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_timeout_add_seconds(seconds, OnTimeLimit, nullptr);
  g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  gtk_widget_destroy(window);
  return exitStatus;
}
