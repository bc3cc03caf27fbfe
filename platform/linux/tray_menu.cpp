// The icon's menu over com.canonical.dbusmenu: a root (id 0) whose children are the entries.
#include <utility>
#include <vector>

#include "platform/linux/tray_names.h"
#include "platform/linux/tray_notify_icon.h"

namespace platform::linux_tray {
namespace {

// The dbusmenu protocol version, served as the Version property.
constexpr guint32 kMenuVersion = 3;

// No names, or an empty list of them, ask for every property.
bool Wanted(GVariant* names, const char* name) {
  if (!names || g_variant_n_children(names) == 0) return true;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const char* each = nullptr;
  // Each name is borrowed from names through "&s", so comparing needs no copy or free; the first
  // match returns at once.
  while (g_variant_iter_next(&iter, "&s", &each)) {
    if (g_str_equal(each, name)) return true;
  }
  return false;
}

// Every method that takes an id answers an unknown one through this, as an InvalidArgs D-Bus error
// naming the id.
void ReturnNoSuchItem(GDBusMethodInvocation* invocation, gint32 id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "No such menu item: %d", id);
}

}  // namespace

// GVariant strings must be UTF-8, and the label is later served from entries_ with
// g_variant_new_string, so bad text is refused before it is stored.
TrayError NotifyIcon::appendMenuEntry(const TrayMenuEntry& entry) {
  if (!g_utf8_validate(entry.text.data(), static_cast<gssize>(entry.text.size()), nullptr)) {
    return std::string("the menu entry's text is not valid UTF-8");
  }
  // The entry is pushed and LayoutUpdated announces revision_ + 1 before revision_ moves, so a
  // failed emit leaves both as they were: with revision_ at 1 the signal carries 2 and parent 0,
  // the root, and only a sent signal makes revision_ 2.
  entries_.push_back(entry);
  if (auto err = emit(kMenuPath, kMenuInterface, "LayoutUpdated",
                      g_variant_new("(ui)", revision_ + 1, 0))) {
    entries_.pop_back();
    return err;
  }
  ++revision_;
  return std::nullopt;
}

bool NotifyIcon::hasMenuItem(int id) const {
  // Ids run from 0, the root, to entries_.size(): with three entries, 0 to 3 exist and 4 or -1 do
  // not. Negative ids are turned away before the cast to size_t.
  return id >= 0 && static_cast<std::size_t>(id) <= entries_.size();
}

// Returns a new floating a{sv}; entries are read as entries_[id - 1], so id must already have
// passed hasMenuItem. The root carries only children-display "submenu"; each entry carries its
// text as label and is always enabled and visible.
GVariant* NotifyIcon::menuItemProperties(int id, GVariant* names) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
  if (id == 0) {
    if (Wanted(names, "children-display")) {
      g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
  } else {
    const TrayMenuEntry& entry = entries_[id - 1];
    if (Wanted(names, "label")) {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(entry.text.c_str()));
    }
    if (Wanted(names, "enabled")) {
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    }
    if (Wanted(names, "visible")) {
      g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
  }
  return g_variant_builder_end(&props);
}

// Depth 0 gives the node alone and any other value adds children, but only the root has children,
// so recursion stops one level down: GetLayout(0, -1) gives the root with every entry, each with
// an empty child list, and GetLayout(2, 5) gives entry 2 alone.
GVariant* NotifyIcon::menuLayout(int id, int depth, GVariant* names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      g_variant_builder_add(&children, "v", menuLayout(static_cast<int>(i) + 1, depth - 1, names));
    }
  }
  // "@a{sv}" takes the floating dictionary and "av" ends the children builder.
  return g_variant_new("(i@a{sv}av)", id, menuItemProperties(id, names), &children);
}

void NotifyIcon::runMenuEvent(int id, const char* eventId) {
  // Only "clicked" on an entry runs anything; other events, and any event on the root, are
  // dropped. id must already have passed hasMenuItem.
  if (id == 0 || !g_str_equal(eventId, "clicked")) return;
  // A copy: a handler may lead to this icon's release.
  const std::vector<std::function<void()>> handlers = entries_[id - 1].onClick;
  for (const auto& handler : handlers) handler();
}

void NotifyIcon::MenuCall(GDBusConnection*, const char*, const char*, const char*,
                          const char* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<NotifyIcon*>(self)->onMenuCall(method, parameters, invocation);
}

GVariant* NotifyIcon::MenuGet(GDBusConnection*, const char*, const char*, const char*,
                              const char* name, GError** error, gpointer self) {
  return static_cast<NotifyIcon*>(self)->menuProperty(name, error);
}

// Each branch answers the invocation once, with a value or an error, and the return calls take
// ownership of the invocation, so nothing may touch it afterwards.
void NotifyIcon::onMenuCall(const char* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation) {
  if (g_str_equal(method, "GetLayout")) {
    gint32 parent = 0, depth = 0;
    g_autoptr(GVariant) names = nullptr;
    // "@as" hands back a new reference that g_autoptr drops; the same names go to every node of
    // the layout.
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    if (!hasMenuItem(parent)) return ReturnNoSuchItem(invocation, parent);
    // revision_ goes beside the layout so a host can match it against the LayoutUpdated signals.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", revision_, menuLayout(parent, depth, names)));
  } else if (g_str_equal(method, "GetGroupProperties")) {
    g_autoptr(GVariant) ids = nullptr;
    g_autoptr(GVariant) names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    const auto* wanted =
        static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    std::vector<gint32> asked(wanted, wanted + count);
    // An empty list asks for every item, the root included.
    if (asked.empty()) {
      for (gint32 id = 0; hasMenuItem(id); ++id) asked.push_back(id);
    }
    for (gint32 id : asked) {
      // Unknown ids in the list are left out, not reported.
      if (!hasMenuItem(id)) continue;
      g_variant_builder_add(&result, "(i@a{sv})", id, menuItemProperties(id, names));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
  } else if (g_str_equal(method, "GetProperty")) {
    gint32 id = 0;
    const char* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    if (!hasMenuItem(id)) return ReturnNoSuchItem(invocation, id);
    // menuItemProperties returns a floating value; ref_sink turns it into a reference g_autoptr
    // can drop. Null names yield every property, so any known one can be found.
    g_autoptr(GVariant) props = g_variant_ref_sink(menuItemProperties(id, nullptr));
    g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
    if (!value) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "Menu item %d has no property %s", id, name);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  } else if (g_str_equal(method, "Event")) {
    gint32 id = 0;
    const char* eventId = nullptr;
    g_autoptr(GVariant) data = nullptr;
    guint32 timestamp = 0;
    g_variant_get(parameters, "(i&svu)", &id, &eventId, &data, &timestamp);
    if (!hasMenuItem(id)) return ReturnNoSuchItem(invocation, id);
    // eventId points into parameters, which the invocation owns; returning a value hands the
    // invocation off, so the name is copied first.
    const std::string event = eventId;
    // Answer first: the handlers may wait for the main thread.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    runMenuEvent(id, event.c_str());
  } else if (g_str_equal(method, "EventGroup")) {
    g_autoptr(GVariantIter) events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    std::vector<std::pair<gint32, std::string>> valid;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const char* eventId = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    gsize total = 0;
    // Each "v" comes out as a new reference and is dropped at once; the borrowed event names are
    // copied into valid.
    while (g_variant_iter_next(events, "(i&svu)", &id, &eventId, &data, &timestamp)) {
      ++total;
      g_variant_unref(data);
      if (hasMenuItem(id)) {
        valid.emplace_back(id, eventId);
      } else {
        g_variant_builder_add(&errors, "i", id);
      }
    }
    // Only a non-empty list with no known id fails as a whole; an empty list gets an empty error
    // list, and a mixed one lists the unknown ids and runs the rest: ids {1, 9} with one entry
    // answer [9] and run entry 1.
    if (total > 0 && valid.empty()) {
      g_variant_builder_clear(&errors);
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "None of the menu items exists");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    for (const auto& [eventItem, name] : valid) runMenuEvent(eventItem, name.c_str());
  } else if (g_str_equal(method, "AboutToShow")) {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    if (!hasMenuItem(id)) return ReturnNoSuchItem(invocation, id);
    // FALSE: opening never changes the layout, so no update is needed.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (g_str_equal(method, "AboutToShowGroup")) {
    g_autoptr(GVariant) ids = nullptr;
    g_variant_get(parameters, "(@ai)", &ids);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gsize count = 0;
    const auto* asked =
        static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    for (gsize i = 0; i < count; ++i) {
      if (!hasMenuItem(asked[i])) g_variant_builder_add(&errors, "i", asked[i]);
    }
    // No item ever needs an update, so the first array is always empty; only unknown ids come
    // back.
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), &errors));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No such method: %s", method);
  }
}

// The menu object's own properties, read through MenuGet; IconThemePath is an empty string list,
// as no menu entry names an icon.
GVariant* NotifyIcon::menuProperty(const char* name, GError** error) {
  if (g_str_equal(name, "Version")) return g_variant_new_uint32(kMenuVersion);
  if (g_str_equal(name, "TextDirection")) return g_variant_new_string("ltr");
  if (g_str_equal(name, "Status")) return g_variant_new_string("normal");
  if (g_str_equal(name, "IconThemePath")) return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", name);
  return nullptr;
}

}  // namespace platform::linux_tray
