/*
 * Runs a test StatusNotifierWatcher on its own thread with its own GLib main context. It connects
 * to the given bus address, claims the watcher name, and serves RegisterStatusNotifierItem either
 * at once or later through serveObject. Under mu_ it records registered items, registration calls
 * that arrived before serving, item signals and NewStatus values, and wakes cv_ for the wait
 * helpers. The constructor blocks until serve reports ready or failure, and the destructor quits
 * the loop and joins the thread.
 */
#include "support/test_watcher.h"

#include <future>
#include <stdexcept>

namespace tray_test {
namespace {

constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)";

// Timeout for each synchronous bus call, in milliseconds.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

TestWatcher::TestWatcher(const std::string& address, Serving serving) {
  thread_ = std::thread([this, address, serving] { serve(address, serving); });
  std::unique_lock<std::mutex> lock(mu_);
  // If serve never reports within ten seconds, the thread is detached rather than joined and
  // construction fails.
  if (!cv_.wait_for(lock, 10s, [this] { return ready_; })) {
    thread_.detach();
    throw std::runtime_error("the test watcher did not start");
  }
  // A failure means serve returned without running the loop, so the join below ends promptly.
  if (!failure_.empty()) {
    lock.unlock();
    thread_.join();
    throw std::runtime_error(failure_);
  }
}

TestWatcher::~TestWatcher() {
  // The quit runs on the watcher's own context, so the loop is stopped from its own thread before
  // join.
  g_main_context_invoke(
      context_.get(),
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_.get());
  thread_.join();
}

void TestWatcher::serve(const std::string& address, Serving serving) {
  context_.reset(g_main_context_new());
  // The context becomes this thread's default before connecting. This makes the object and signal
  // callbacks registered below dispatch on this thread's loop.
  g_main_context_push_thread_default(context_.get());
  loop_.reset(g_main_loop_new(context_.get(), FALSE));
  auto finish = [this](const std::string& failure) {
    std::lock_guard<std::mutex> lock(mu_);
    failure_ = failure;
    ready_ = true;
    cv_.notify_all();
  };

  g_autoptr(GError) error = nullptr;
  // The connection authenticates as a client and registers with the bus, so it gets a unique name
  // and can own names.
  connection_.reset(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  info_.reset(g_dbus_node_info_new_for_xml(kWatcherXml, nullptr));
  guint signals = 0;
  if (connection_) {
    // With exit-on-close off, the bus going away closes the connection without ending the test
    // process.
    g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
    // Registrations before the object is served are refused by the bus library; count them.
    g_dbus_connection_add_filter(
        connection_.get(),
        [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) {
          auto* watcher = static_cast<TestWatcher*>(self);
          // Only incoming RegisterStatusNotifierItem method calls are counted, and only while
          // served_ is false. The message is returned unchanged so that normal dispatch still
          // happens.
          if (incoming &&
              g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
              g_strcmp0(g_dbus_message_get_member(message), "RegisterStatusNotifierItem") == 0) {
            std::lock_guard<std::mutex> lock(watcher->mu_);
            if (!watcher->served_) ++watcher->refused_;
            watcher->cv_.notify_all();
          }
          return message;
        },
        this, nullptr);
    // If registering fails, error is set, and the name request below is skipped.
    if (serving == Serving::kAtOnce) registerObject(&error);
    // Subscribes to every signal of the item interface from any sender. Counts are kept per sender
    // and per signal name, and the string argument of each NewStatus is appended in arrival order.
    signals = g_dbus_connection_signal_subscribe(
        connection_.get(), nullptr, "org.kde.StatusNotifierItem", nullptr, nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char* sender, const char*, const char*, const char* signal,
           GVariant* parameters, gpointer self) {
          auto* watcher = static_cast<TestWatcher*>(self);
          std::lock_guard<std::mutex> lock(watcher->mu_);
          ++watcher->signals_[sender][signal];
          if (g_str_equal(signal, "NewStatus")) {
            const char* status = nullptr;
            g_variant_get(parameters, "(&s)", &status);
            watcher->statuses_[sender].push_back(status);
          }
          watcher->cv_.notify_all();
        },
        this, nullptr);
  }
  // A reply of 1 means this connection became the name's primary owner. Any other value means the
  // name is already taken, since queueing was not asked for.
  g_autoptr(GVariant) owned =
      connection_ && !error
          ? g_dbus_connection_call_sync(
                connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u /* DO_NOT_QUEUE */),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error)
          : nullptr;
  guint32 result = 0;
  if (owned) g_variant_get(owned, "(u)", &result);
  if (error) {
    finish(error->message);
  } else if (result != 1) {
    finish("the watcher name is owned already");
  } else {
    // finish runs before the loop starts, so the constructor returns while the watcher serves.
    finish("");
    g_main_loop_run(loop_.get());
  }

  // Reached after the loop quits or after a failure. The subscription and connection are ended on
  // this same thread.
  if (connection_) {
    g_dbus_connection_signal_unsubscribe(connection_.get(), signals);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }
  g_main_context_pop_thread_default(context_.get());
}

bool TestWatcher::registerObject(GError** error) {
  // Only method_call is set, because the interface has no properties.
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const char* sender, const char*, const char*, const char*,
         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* watcher = static_cast<TestWatcher*>(self);
        const char* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        // Items may name themselves by a path only; then the sender is the service.
        const std::string name = service[0] == '/' ? sender : service;
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // The reply must be on the bus before the test may stop this watcher.
        g_dbus_connection_flush_sync(watcher->connection_.get(), nullptr, nullptr);
        std::lock_guard<std::mutex> lock(watcher->mu_);
        // The item is recorded only after the reply is flushed, so a test that sees items_ grow
        // knows the caller has been answered.
        watcher->items_.push_back(name);
        watcher->cv_.notify_all();
      },
      nullptr,
      nullptr,
      {}};
  const bool registered =
      g_dbus_connection_register_object(connection_.get(), "/StatusNotifierWatcher",
                                        info_->interfaces[0], &vtable, this, nullptr, error) != 0;
  std::lock_guard<std::mutex> lock(mu_);
  // Setting served_ under mu_ stops the filter from counting later calls as refused.
  served_ = registered;
  return registered;
}

// Runs registerObject on the watcher's context and blocks until it is done. That is why job can
// live on this stack. Any registration error is discarded.
void TestWatcher::serveObject() {
  // On the watcher's thread, whose context then dispatches the object's calls.
  struct Job {
    TestWatcher* watcher;
    std::promise<void> done;
  } job{this, {}};
  std::future<void> done = job.done.get_future();
  g_main_context_invoke(
      context_.get(),
      [](gpointer data) {
        auto* job = static_cast<Job*>(data);
        job->watcher->registerObject(nullptr);
        job->done.set_value();
        return G_SOURCE_REMOVE;
      },
      &job);
  done.wait();
}

int TestWatcher::refusedCalls() {
  std::lock_guard<std::mutex> lock(mu_);
  return refused_;
}

bool TestWatcher::waitForRefusedCalls(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  // Returns false if fewer than count refused calls arrive within timeout; the same holds for
  // waitForItems with items.
  return cv_.wait_for(lock, timeout, [&] { return refused_ >= count; });
}

std::vector<std::string> TestWatcher::items() {
  std::lock_guard<std::mutex> lock(mu_);
  return items_;
}

bool TestWatcher::waitForItems(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
}

int TestWatcher::signalCount(const std::string& service, const std::string& signal) {
  std::lock_guard<std::mutex> lock(mu_);
  // operator[] creates zero entries for a service or signal never seen, so unknown names read as
  // 0.
  return signals_[service][signal];
}

std::vector<std::string> TestWatcher::statuses(const std::string& service) {
  std::lock_guard<std::mutex> lock(mu_);
  return statuses_[service];
}

GVariant* TestWatcher::call(const std::string& service, const char* path, const char* interface,
                            const char* method, GVariant* parameters, GError** error) {
  // Called from the test's thread on the watcher's connection. It returns the reply, or nullptr
  // with *error set, and no reply type is checked.
  return g_dbus_connection_call_sync(connection_.get(), service.c_str(), path, interface, method,
                                     parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                     nullptr, error);
}

GVariant* TestWatcher::property(const std::string& service, const char* path, const char* interface,
                                const char* name, GError** error) {
  // Properties.Get wraps the value as (v); reply itself is freed on return.
  g_autoptr(GVariant) reply = call(service, path, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", interface, name), error);
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  // The "v" format hands the caller its own reference to the inner value.
  g_variant_get(reply, "(v)", &value);
  return value;
}

bool TestWatcher::nameHasOwner(const std::string& name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  gboolean has = FALSE;
  // A failed call leaves has FALSE, so errors read as "no owner".
  if (reply) g_variant_get(reply, "(b)", &has);
  return has;
}

}  // namespace tray_test
