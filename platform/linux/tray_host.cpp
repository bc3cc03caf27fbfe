#include "platform/linux/tray_host.h"

#include <condition_variable>
#include <utility>

namespace platform::linux_tray {

TrayError Host::Create(std::shared_ptr<Host>* out) {
  MainContextPtr context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  auto fail = [&context](const char* message) {
    g_main_context_pop_thread_default(context.get());
    return std::string(message);
  };

  g_autoptr(GError) error = nullptr;
  g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) return fail(error->message);
  // A connection of our own, so its handlers run on this thread's context.
  ConnectionPtr connection(g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!connection) return fail(error->message);
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);

  out->reset(new Host(std::move(context), std::move(connection)));
  return std::nullopt;
}

Host::Host(MainContextPtr context, ConnectionPtr connection)
    : context_(std::move(context)),
      connection_(std::move(connection)),
      trayThread_(std::this_thread::get_id()) {}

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
  // Closing drops whatever is still queued, such as the reply to the menu click that asked to
  // quit, so write that out first; but a bus that has stopped reading would never take it, so
  // only for a while. Neither step waits for the connection's own thread, which may be stuck
  // writing to such a bus; the connection is gone for us either way.
  struct Flush {
    bool done = false;
  };
  auto* flush = new Flush();
  CancellablePtr cancel(g_cancellable_new());
  g_dbus_connection_flush(
      connection_.get(), cancel.get(),
      [](GObject*, GAsyncResult*, gpointer data) {
        auto* finished = static_cast<Flush*>(data);
        finished->done = true;  // the outcome is ignored, as above
      },
      flush);
  // One source ends the wait at the limit; the loop wakes for it or for the flush's answer.
  bool expired = false;
  GSource* limit = g_timeout_source_new(kFlushLimit.count());
  g_source_set_callback(
      limit,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(limit, context_.get());
  while (!flush->done && !expired) g_main_context_iteration(context_.get(), TRUE);
  g_source_destroy(limit);
  g_source_unref(limit);
  if (flush->done) {
    delete flush;
  } else {
    // Its callback may still come, from the cancellation: the record stays for it.
    g_cancellable_cancel(cancel.get());
  }
  g_dbus_connection_close(connection_.get(), nullptr, nullptr, nullptr);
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

  // Posted, never invoked in place: the tray thread alone touches the host. Shared, since the
  // wait below may end before the tray thread gets to it.
  auto request = std::make_shared<CloseRequest>();
  request->host = this;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto& req = *static_cast<std::shared_ptr<CloseRequest>*>(data);
        req->host->destroy();
        std::lock_guard<std::mutex> lock(req->mu);
        req->done = true;
        req->cv.notify_all();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<CloseRequest>(request),
      [](gpointer data) { delete static_cast<std::shared_ptr<CloseRequest>*>(data); });
  g_source_attach(source, context_.get());
  g_source_unref(source);

  // A tray thread that does not get to it in time (stuck on a stalled bus) is left behind: the
  // program ends anyway.
  std::unique_lock<std::mutex> lock(request->mu);
  request->cv.wait_for(lock, kCloseLimit, [&request] { return request->done; });
}

void Host::release() {
  if (released_) return;
  released_ = true;
  destroy();
  g_main_context_pop_thread_default(context_.get());
}

}  // namespace platform::linux_tray
