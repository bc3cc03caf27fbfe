// The item's registration with the watcher: the watcher's name is watched for the item's whole
// life, and each new owner is asked to take the item until it does or goes away.
#include <algorithm>
#include <chrono>

#include "platform/linux/shell_log.h"
#include "platform/linux/tray_names.h"
#include "platform/linux/tray_notify_icon.h"

namespace platform::linux_tray {
namespace {

// A panel that owns the watcher's name may not yet serve it (some take the name before they
// export the watcher's object): the registration is tried again after these waits, doubling.
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};

// A registration on its way to one watcher; the answer may come after the icon is released.
struct Registration {
  NotifyIcon* icon;
  std::string owner;
  CancellablePtr released;
};

}  // namespace

TrayError NotifyIcon::registerWithWatcher() {
  const char* self = g_dbus_connection_get_unique_name(connection_.get());
  g_autoptr(GDBusMessage) call = g_dbus_message_new_method_call(kWatcherName, kWatcherPath,
                                                                kWatcherInterface, kRegisterMethod);
  g_dbus_message_set_body(call, g_variant_new("(s)", self));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusMessage) reply = g_dbus_connection_send_message_with_reply_sync(
      connection_.get(), call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, nullptr, &error);
  if (!reply) return std::string(error->message);
  // The reply comes from the watcher's unique name: the owner that now holds our item, or the one
  // whose refusal the caller logs.
  const std::string sender =
      g_dbus_message_get_sender(reply) ? g_dbus_message_get_sender(reply) : "";
  if (g_dbus_message_to_gerror(reply, &error)) {
    warnedOwner_ = sender;
    return std::string(error->message);
  }
  watcherOwner_ = sender;
  setHeld(true);
  return std::nullopt;
}

void NotifyIcon::watchWatcher() {
  watch_ = g_bus_watch_name_on_connection(
      connection_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char* owner, gpointer self) {
        static_cast<NotifyIcon*>(self)->onWatcherAppeared(owner);
      },
      [](GDBusConnection*, const char*, gpointer self) {
        static_cast<NotifyIcon*>(self)->onWatcherVanished();
      },
      this, nullptr);
}

// A new watcher knows nothing of us: register, and the host reads the item afresh.
void NotifyIcon::onWatcherAppeared(const char* owner) {
  ownerNow_ = owner;
  if (watcherOwner_ == owner) return;
  watcherOwner_.clear();
  setHeld(false);
  stopRetrying();
  attempts_ = 0;
  registerWith(ownerNow_);
}

void NotifyIcon::onWatcherVanished() {
  ownerNow_.clear();
  watcherOwner_.clear();
  stopRetrying();
  setHeld(false);
}

void NotifyIcon::registerWith(const std::string& owner) {
  ++attempts_;
  // To the owner's unique name: an answer then always tells about that one watcher.
  g_dbus_connection_call(
      connection_.get(), owner.c_str(), kWatcherPath, kWatcherInterface, kRegisterMethod,
      g_variant_new("(s)", g_dbus_connection_get_unique_name(connection_.get())), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Registration> job(static_cast<Registration*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (g_cancellable_is_cancelled(job->released.get())) return;
        job->icon->onRegistrationAnswered(job->owner, reply ? nullptr : error);
      },
      new Registration{this, owner,
                       CancellablePtr(G_CANCELLABLE(g_object_ref(cancellable_.get())))});
}

void NotifyIcon::onRegistrationAnswered(const std::string& owner, const GError* error) {
  // A watcher that has gone since gets no more attempts; a new one has attempts of its own.
  if (owner != ownerNow_) return;
  if (!error) {
    watcherOwner_ = owner;
    setHeld(true);
    return;
  }
  if (warnedOwner_ != owner) {
    warnedOwner_ = owner;
    linux_shell::ShellLog(
        std::string("tray: the watcher refused the icon, trying again while it runs: ") +
        error->message);
  }
  retryLater();
}

void NotifyIcon::retryLater() {
  const int doublings = std::min(attempts_ - 1, 16);
  const auto wait = std::min(kFirstRetry * (1 << doublings), kLongestRetry);
  retry_ = g_timeout_source_new(static_cast<guint>(wait.count()));
  g_source_set_callback(
      retry_,
      [](gpointer self) -> gboolean {
        auto* icon = static_cast<NotifyIcon*>(self);
        g_source_unref(icon->retry_);
        icon->retry_ = nullptr;
        icon->registerWith(icon->ownerNow_);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(retry_, context_.get());
}

void NotifyIcon::stopRetrying() {
  if (!retry_) return;
  g_source_destroy(retry_);
  g_source_unref(retry_);
  retry_ = nullptr;
}

void NotifyIcon::setHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  if (heldHandler_) {
    const TrayHeldHandler handler = heldHandler_;
    handler(held);
  }
}

void NotifyIcon::setHeldHandler(TrayHeldHandler handler) {
  heldHandler_ = std::move(handler);
  if (heldHandler_) {
    const TrayHeldHandler now = heldHandler_;
    now(held_);
  }
}

}  // namespace platform::linux_tray
