// Owning pointers for the GLib objects that the tray keeps beyond one scope.
#pragma once

#include <gio/gio.h>

#include <memory>

namespace platform::linux_tray {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};

using ConnectionPtr = std::unique_ptr<GDBusConnection, GObjectUnref>;
using CancellablePtr = std::unique_ptr<GCancellable, GObjectUnref>;
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

}  // namespace platform::linux_tray
