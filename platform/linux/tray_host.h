// The tray's host on Linux: the tray thread's own main context, made thread-default, and its
// private session-bus connection. Destroying the host closes the connection.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/linux/tray_glib.h"
#include "platform/tray.h"

namespace platform::linux_tray {

// How long destroying the host writes out what is queued for the bus, and how long close() waits
// for the tray thread to destroy it, so that a stalled bus cannot keep the program from ending.
inline constexpr std::chrono::milliseconds kFlushLimit{1000};
inline constexpr std::chrono::milliseconds kCloseLimit{2000};

class Host : public TrayHost {
 public:
  // Makes the context thread-default on the calling thread and connects to the session bus.
  static TrayError Create(std::shared_ptr<Host>* out);

  void close() override;
  void release() override;

  bool exists() const;
  GMainContext* context() const { return context_.get(); }
  GDBusConnection* connection() const { return connection_.get(); }

 private:
  Host(MainContextPtr context, ConnectionPtr connection);
  void destroy();

  MainContextPtr context_;
  ConnectionPtr connection_;
  std::thread::id trayThread_;
  mutable std::mutex mu_;
  bool destroyed_ = false;
  bool released_ = false;
};

}  // namespace platform::linux_tray
