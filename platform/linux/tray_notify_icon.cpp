/*
 * Builds the StatusNotifierItem side of the tray icon. Icon::Create turns an RGBA picture into the
 * ARGB pixmap bytes the item serves, and NotifyIcon exports the item and menu objects on the
 * host's connection, then registers with the watcher. The setters keep the served state (picture,
 * tooltip, status) and emit a change signal only when a value really changes, storing it only
 * after the signal is sent. Host method calls and property reads arrive through static trampolines
 * that cast the registration's user data back to the icon. release, also run by the destructor,
 * undoes the exports, the name watch and any waiting retry.
 */
#include "platform/linux/tray_notify_icon.h"

#include <utility>

#include "platform/linux/tray_interfaces.h"
#include "platform/linux/tray_names.h"

namespace platform::linux_tray {
namespace {

// Tooltips are clipped to this many characters, not bytes.
constexpr glong kTooltipMaxChars = 127;

// error must not be null: each caller passes one that a failed GIO call has just set.
std::string ErrorText(const GError* error) { return error->message; }

}  // namespace

TrayError Icon::Create(const TrayImage& image, std::unique_ptr<TrayIcon>* out) {
  // The product is taken in size_t, so a large picture does not overflow int before the size
  // check.
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4) {
    return std::string("invalid picture size");
  }
  auto icon = std::make_unique<Icon>();
  icon->width = image.width;
  icon->height = image.height;
  icon->argb.resize(pixels * 4);
  // Each pixel's bytes rotate from R,G,B,A to A,R,G,B: for example 10,20,30,255 becomes
  // 255,10,20,30.
  for (std::size_t i = 0; i < pixels; ++i) {
    icon->argb[i * 4 + 0] = image.rgba[i * 4 + 3];
    icon->argb[i * 4 + 1] = image.rgba[i * 4 + 0];
    icon->argb[i * 4 + 2] = image.rgba[i * 4 + 1];
    icon->argb[i * 4 + 3] = image.rgba[i * 4 + 2];
  }
  *out = std::move(icon);
  return std::nullopt;
}

// Holds its own reference to the connection, and takes the calling thread's default main context
// so that retries wait there.
NotifyIcon::NotifyIcon(GDBusConnection* connection)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      context_(g_main_context_ref_thread_default()),
      cancellable_(g_cancellable_new()) {}

NotifyIcon::~NotifyIcon() { release(); }

// A failed export returns its error and the icon is dropped, its destructor undoing what was
// exported. A refused registration is returned too, yet the icon is still handed out, so the
// caller can get both. The watch starts after the first registration, so its first report of the
// current owner matches watcherOwner_ and does not register again.
TrayError NotifyIcon::Create(Host& host, std::unique_ptr<TrayNotifyIcon>* out) {
  std::unique_ptr<NotifyIcon> icon(new NotifyIcon(host.connection()));
  if (auto err = icon->exportObjects()) return err;
  TrayError registered = icon->registerWithWatcher();
  icon->watchWatcher();
  *out = std::move(icon);
  return registered;
}

TrayError NotifyIcon::exportObjects() {
  // Static, so the tables outlive every registration; neither interface has a property setter.
  static const GDBusInterfaceVTable itemVTable = {
      &NotifyIcon::ItemCall, &NotifyIcon::ItemGet, nullptr, {}};
  static const GDBusInterfaceVTable menuVTable = {
      &NotifyIcon::MenuCall, &NotifyIcon::MenuGet, nullptr, {}};
  // One error serves every step, as each failure returns at once.
  g_autoptr(GError) error = nullptr;
  // The text ends in a NUL byte, so it can be read as a C string.
  itemInfo_.reset(g_dbus_node_info_new_for_xml(reinterpret_cast<const char*>(kItemXml), &error));
  if (!itemInfo_) return ErrorText(error);
  menuInfo_.reset(g_dbus_node_info_new_for_xml(reinterpret_cast<const char*>(kMenuXml), &error));
  if (!menuInfo_) return ErrorText(error);

  // The icon is the user data with no destroy notify; release unregisters both objects so the
  // trampolines stop receiving it.
  itemRegistration_ = g_dbus_connection_register_object(
      connection_.get(), kItemPath,
      g_dbus_node_info_lookup_interface(itemInfo_.get(), kItemInterface), &itemVTable, this,
      nullptr, &error);
  if (!itemRegistration_) return ErrorText(error);
  menuRegistration_ = g_dbus_connection_register_object(
      connection_.get(), kMenuPath,
      g_dbus_node_info_lookup_interface(menuInfo_.get(), kMenuInterface), &menuVTable, this,
      nullptr, &error);
  if (!menuRegistration_) return ErrorText(error);
  return std::nullopt;
}

TrayError NotifyIcon::emit(const char* path, const char* interface, const char* signal,
                           GVariant* parameters) {
  g_autoptr(GError) error = nullptr;
  // A null destination broadcasts the signal; a floating parameters value is consumed by the call.
  if (!g_dbus_connection_emit_signal(connection_.get(), nullptr, path, interface, signal,
                                     parameters, &error)) {
    return ErrorText(error);
  }
  return std::nullopt;
}

TrayError NotifyIcon::setIcon(const TrayIcon& trayIcon) {
  // Only pictures made by Icon::Create may come here.
  const auto& icon = static_cast<const Icon&>(trayIcon);
  if (icon.width == iconWidth_ && icon.height == iconHeight_ && icon.argb == iconArgb_) {
    return std::nullopt;
  }
  // NewIcon carries nothing; hosts read IconPixmap afresh. On failure nothing is stored, so the
  // same picture can be tried again.
  if (auto err = emit(kItemPath, kItemInterface, "NewIcon", nullptr)) return err;
  iconWidth_ = icon.width;
  iconHeight_ = icon.height;
  iconArgb_ = icon.argb;
  return std::nullopt;
}

TrayError NotifyIcon::setTooltip(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string("the tooltip is not valid UTF-8");
  }
  std::string clipped = text;
  // Counted in characters: 200 two-byte characters clip to the first 127, which is 254 bytes,
  // ending on a character boundary.
  if (g_utf8_strlen(text.c_str(), -1) > kTooltipMaxChars) {
    clipped.resize(g_utf8_offset_to_pointer(text.c_str(), kTooltipMaxChars) - text.c_str());
  }
  // Compared after clipping, so texts that differ only past the limit send nothing.
  if (tooltip_ == clipped) return std::nullopt;
  if (auto err = emit(kItemPath, kItemInterface, "NewToolTip", nullptr)) return err;
  tooltip_ = clipped;
  return std::nullopt;
}

TrayError NotifyIcon::setVisible(bool visible) {
  if (visible == visible_) return std::nullopt;
  // Shown and hidden become the item statuses Active and Passive, which the Status property also
  // reads.
  const char* status = visible ? "Active" : "Passive";
  if (auto err = emit(kItemPath, kItemInterface, "NewStatus", g_variant_new("(s)", status))) {
    return err;
  }
  visible_ = visible;
  return std::nullopt;
}

void NotifyIcon::setMouseUpHandler(TrayMouseHandler handler) { mouseUp_ = std::move(handler); }

void NotifyIcon::release() {
  // Only the first call acts, so the destructor after an explicit release does nothing more.
  if (released_) return;
  released_ = true;
  // Cancelling first makes any pending registration answer drop itself without touching the icon.
  g_cancellable_cancel(cancellable_.get());
  stopRetrying();
  if (watch_) g_bus_unwatch_name(watch_);
  // The watcher drops the item once these objects, or the whole connection, are gone.
  if (itemRegistration_) g_dbus_connection_unregister_object(connection_.get(), itemRegistration_);
  if (menuRegistration_) g_dbus_connection_unregister_object(connection_.get(), menuRegistration_);
  watch_ = itemRegistration_ = menuRegistration_ = 0;
  watcherOwner_.clear();
  ownerNow_.clear();
  // If the icon was held, this tells the held handler it no longer is.
  setHeld(false);
}

void NotifyIcon::ItemCall(GDBusConnection*, const char*, const char*, const char*,
                          const char* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<NotifyIcon*>(self)->onItemCall(method, parameters, invocation);
}

GVariant* NotifyIcon::ItemGet(GDBusConnection*, const char*, const char*, const char*,
                              const char* name, GError** error, gpointer self) {
  return static_cast<NotifyIcon*>(self)->itemProperty(name, error);
}

void NotifyIcon::onItemCall(const char* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation) {
  // 1 for Activate, 2 for ContextMenu; SecondaryActivate keeps 0 and is answered but runs no
  // handler.
  int button = 0;
  if (g_str_equal(method, "Activate")) {
    button = 1;
  } else if (g_str_equal(method, "ContextMenu")) {
    button = 2;
  } else if (!g_str_equal(method, "SecondaryActivate")) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No such method: %s", method);
    return;
  }
  gint32 x = 0, y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  // Answer first: the handler may wait for the main thread.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (button != 0 && mouseUp_) {
    // A copy, so the running handler survives even if it replaces mouseUp_.
    const TrayMouseHandler handler = mouseUp_;
    handler(x, y, button);
  }
}

// Each property is built anew from the current fields whenever a host reads it.
GVariant* NotifyIcon::itemProperty(const char* name, GError** error) {
  if (g_str_equal(name, "Category")) return g_variant_new_string(kItemCategory);
  if (g_str_equal(name, "Id")) return g_variant_new_string(kItemId);
  if (g_str_equal(name, "Title")) return g_variant_new_string(kItemTitle);
  if (g_str_equal(name, "Status")) return g_variant_new_string(visible_ ? "Active" : "Passive");
  if (g_str_equal(name, "Menu")) return g_variant_new_object_path(kMenuPath);
  if (g_str_equal(name, "ItemIsMenu")) return g_variant_new_boolean(FALSE);
  // The picture goes by pixmap alone: no theme names, overlay, attention state or window.
  if (g_str_equal(name, "WindowId")) return g_variant_new_int32(0);
  for (const char* empty : {"IconName", "IconThemePath", "OverlayIconName", "AttentionIconName",
                            "AttentionMovieName"}) {
    if (g_str_equal(name, empty)) return g_variant_new_string("");
  }
  if (g_str_equal(name, "OverlayIconPixmap") || g_str_equal(name, "AttentionIconPixmap")) {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  }
  // Both share one pixmap builder: IconPixmap gets the picture once one has been set, or an empty
  // list before; ToolTip always gets no pixmaps, and the tooltip text goes as its title, with
  // empty icon name and description.
  if (g_str_equal(name, "IconPixmap") || g_str_equal(name, "ToolTip")) {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    if (g_str_equal(name, "IconPixmap") && !iconArgb_.empty()) {
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, iconArgb_.data(),
                                                  iconArgb_.size(), sizeof(std::uint8_t));
      g_variant_builder_add(&pixmaps, "(ii@ay)", iconWidth_, iconHeight_, bytes);
    }
    if (g_str_equal(name, "IconPixmap")) return g_variant_builder_end(&pixmaps);
    return g_variant_new("(sa(iiay)ss)", "", &pixmaps, tooltip_.c_str(), "");
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", name);
  return nullptr;
}

}  // namespace platform::linux_tray
