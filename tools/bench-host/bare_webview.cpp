// The floors for the start-up figure: a bare WebKitGTK window of the same size, centred, shown once
// its page has loaded. The page is the HTML file named on the command line (the static copy of the
// program's first screen) or, without one, a static page with the same two colours and no text.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><style>body{margin:0;background:#07111f}"
    "div{height:42px;background:#091522}</style></head><body><div></div></body></html>";

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  g_autofree char* page = nullptr;
  if (argc > 1) {
    g_autoptr(GError) error = nullptr;
    if (!g_file_get_contents(argv[1], &page, nullptr, &error)) {
      std::fprintf(stderr, "bare web view: %s\n", error->message);
      return 1;
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 728);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Painted the way the program paints: without a GPU it leaves accelerated compositing off.
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page != nullptr ? page : kPage, "about:blank");
  gtk_main();
  return 0;
}
