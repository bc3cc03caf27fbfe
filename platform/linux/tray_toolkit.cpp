/*
 * Binds the generic tray toolkit to the Linux pieces: hosts, pictures and notification icons come
 * from linux_tray, and runLoop drives the host's main context, blocking in each iteration, until
 * the host no longer exists. The casts assume that every host passed back was made by this
 * toolkit.
 */
#include "platform/linux/tray_host.h"
#include "platform/linux/tray_notify_icon.h"
#include "platform/tray.h"

namespace platform {
namespace {

class LinuxTrayToolkit : public TrayToolkit {
 public:
  TrayError createHost(std::shared_ptr<TrayHost>* out) override {
    std::shared_ptr<linux_tray::Host> host;
    if (auto err = linux_tray::Host::Create(&host)) return err;
    *out = std::move(host);
    return std::nullopt;
  }

  TrayError createIcon(const TrayImage& image, std::unique_ptr<TrayIcon>* out) override {
    return linux_tray::Icon::Create(image, out);
  }

  TrayError createNotifyIcon(TrayHost& host, std::unique_ptr<TrayNotifyIcon>* out) override {
    return linux_tray::NotifyIcon::Create(static_cast<linux_tray::Host&>(host), out);
  }

  void runLoop(TrayHost& trayHost) override {
    auto& host = static_cast<linux_tray::Host&>(trayHost);
    while (host.exists()) g_main_context_iteration(host.context(), TRUE);
  }
};

}  // namespace

std::unique_ptr<TrayToolkit> NewTrayToolkit() { return std::make_unique<LinuxTrayToolkit>(); }

}  // namespace platform
