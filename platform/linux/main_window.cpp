/*
 * Builds the GTK main window from WindowOptions: title, decoration, default and minimum size, a
 * CSS and a server background colour, and the compiled-in icons. It then centres the window on its
 * monitor's work area. Centre realises the window, which gives SetServerBackground a GDK window to
 * paint, so their order in CreateMainWindow matters.
 */
#include "platform/linux/main_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "platform/linux/shell_log.h"

extern const platform::PageFile kAppIcons[];
extern const std::size_t kAppIcons_count;

namespace platform::linux_shell {
namespace {

void SetBackground(GtkWindow* window, const Rgba& colour) {
  // Alpha is not used: background {7, 17, 31, 1} gives "window { background-color: rgb(7,17,31);
  // }".
  std::string css = "window { background-color: rgb(" + std::to_string(colour.r) + "," +
                    std::to_string(colour.g) + "," + std::to_string(colour.b) + "); }";
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  g_autoptr(GError) error = nullptr;
  // On a parse failure the colour is logged and skipped, and the window is still built.
  if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
    ShellLog(std::string("desktop shell: window colour: ") + error->message);
    return;
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The X server fills a mapped window with its background before the program draws anything; GTK
// leaves that empty, so the first frame would show whatever lay behind the window.
void SetServerBackground(GtkWindow* window, const Rgba& colour) {
  // Channels scale from 0–255 to 0–1, with full opacity whatever the alpha.
  GdkRGBA rgba{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1.0};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(GTK_WIDGET(window)), &rgba);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

GdkPixbuf* DecodeIcon(const PageFile& file) {
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, file.data, file.size, &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    ShellLog("desktop shell: icon " + file.path + ": " + error->message);
    return nullptr;
  }
  // The loader owns its pixbuf; the extra reference keeps it alive after the loader is freed.
  return GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
}

void SetIcons(GtkWindow* window) {
  GList* icons = nullptr;
  for (std::size_t i = 0; i < kAppIcons_count; ++i) {
    // Icons that fail to decode are logged and left out.
    if (GdkPixbuf* icon = DecodeIcon(kAppIcons[i])) icons = g_list_prepend(icons, icon);
  }
  // Largest first, as the icon list is usually given.
  icons = g_list_sort(icons, [](gconstpointer a, gconstpointer b) {
    // b minus a sorts by width in descending order, so a 256-wide icon comes before a 64-wide one.
    return gdk_pixbuf_get_width(GDK_PIXBUF(b)) - gdk_pixbuf_get_width(GDK_PIXBUF(a));
  });
  // With no decoded icon the window keeps its default icon; this list's references are dropped
  // either way.
  if (icons != nullptr) gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void Centre(GtkWindow* window, int width, int height) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  gtk_widget_realize(GTK_WIDGET(window));
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
  // Falls back to the primary monitor, then the first one; with none, the window keeps its
  // position.
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) {
    ShellLog("desktop shell: no monitor to centre the window on");
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(window, CentredStart(area.x, area.width, width),
                  CentredStart(area.y, area.height, height));
}

}  // namespace

int CentredStart(int areaStart, int areaSize, int windowSize) {
  // For an area at 0 that is 1920 wide and a 1024 window, the result is 0 + 960 − 512 = 448; both
  // halves truncate separately.
  return areaStart + areaSize / 2 - windowSize / 2;
}

GtkWindow* CreateMainWindow(const WindowOptions& options) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_decorated(window, !options.frameless);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_default_size(window, options.width, options.height);
  // Hints are set only when a minimum is given; a zero on one axis then means no minimum there.
  if (options.minWidth > 0 || options.minHeight > 0) {
    GdkGeometry geometry{};
    geometry.min_width = options.minWidth;
    geometry.min_height = options.minHeight;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  SetBackground(window, options.background);
  SetIcons(window);
  Centre(window, options.width, options.height);
  // Must follow Centre, which realised the window.
  SetServerBackground(window, options.background);
  return window;
}

}  // namespace platform::linux_shell
