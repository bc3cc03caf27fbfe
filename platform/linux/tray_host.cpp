#include "platform/linux/tray_host.h"

#include <condition_variable>

namespace platform::linux_tray {

TrayError Host::Create(std::shared_ptr<Host>* out) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  auto fail = [context](const char* message) {
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return std::string(message);
  };

  g_autoptr(GError) error = nullptr;
  g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) return fail(error->message);
  // A connection of our own, so its handlers run on this thread's context.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) return fail(error->message);
  g_dbus_connection_set_exit_on_close(connection, FALSE);

  out->reset(new Host(context, connection));
  return std::nullopt;
}

Host::Host(GMainContext* context, GDBusConnection* connection)
    : context_(context), connection_(connection), trayThread_(std::this_thread::get_id()) {}

Host::~Host() {
  g_object_unref(connection_);
  g_main_context_unref(context_);
}

bool Host::exists() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !destroyed_;
}

void Host::destroy() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (destroyed_) return;
    destroyed_ = true;
  }
  // Ignored: a connection that fails to close cleanly is gone all the same.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
}

namespace {

struct CloseRequest {
  Host* host = nullptr;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
};

}  // namespace

void Host::close() {
  if (!exists()) return;
  if (std::this_thread::get_id() == trayThread_) return destroy();

  // Posted, never invoked in place: the tray thread alone touches the host.
  CloseRequest request;
  request.host = this;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* req = static_cast<CloseRequest*>(data);
        req->host->destroy();
        std::lock_guard<std::mutex> lock(req->mu);
        req->done = true;
        req->cv.notify_all();
        return G_SOURCE_REMOVE;
      },
      &request, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);

  std::unique_lock<std::mutex> lock(request.mu);
  request.cv.wait(lock, [&request] { return request.done; });
}

void Host::release() {
  if (released_) return;
  released_ = true;
  destroy();
  g_main_context_pop_thread_default(context_);
}

}  // namespace platform::linux_tray
