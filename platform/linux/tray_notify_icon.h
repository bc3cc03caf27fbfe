// The notification-area icon on Linux: a StatusNotifierItem with its com.canonical.dbusmenu menu,
// exported on the host's connection and registered with the watcher.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/tray_glib.h"
#include "platform/linux/tray_host.h"
#include "platform/tray.h"

namespace platform::linux_tray {

// The picture as the item carries it: ARGB32 in network byte order.
class Icon : public TrayIcon {
 public:
  static TrayError Create(const TrayImage& image, std::unique_ptr<TrayIcon>* out);

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;
};

class NotifyIcon : public TrayNotifyIcon {
 public:
  // Exports the item and its menu (hidden, no entries), then registers with the watcher. When that
  // fails the item is kept all the same, and registers with whichever watcher owns the name next.
  static TrayError Create(Host& host, std::unique_ptr<TrayNotifyIcon>* out);
  ~NotifyIcon() override;

  TrayError setIcon(const TrayIcon& icon) override;
  TrayError setTooltip(const std::string& text) override;
  TrayError setVisible(bool visible) override;
  TrayError appendMenuEntry(const TrayMenuEntry& entry) override;
  void setMouseUpHandler(TrayMouseHandler handler) override;
  void setHeldHandler(TrayHeldHandler handler) override;
  void release() override;

 private:
  explicit NotifyIcon(GDBusConnection* connection);
  TrayError exportObjects();
  TrayError registerWithWatcher();
  void watchWatcher();
  void onWatcherAppeared(const char* owner);
  void onWatcherVanished();
  void registerWith(const std::string& owner);
  void onRegistrationAnswered(const std::string& owner, const GError* error);
  void retryLater();
  void stopRetrying();
  void setHeld(bool held);
  TrayError emit(const char* path, const char* interface, const char* signal, GVariant* parameters);

  // D-Bus entry points, reached through the static trampolines of the interface tables.
  static void ItemCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* ItemGet(GDBusConnection*, const char*, const char*, const char*,
                           const char* name, GError** error, gpointer self);
  static void MenuCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* MenuGet(GDBusConnection*, const char*, const char*, const char*,
                           const char* name, GError** error, gpointer self);
  void onItemCall(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* itemProperty(const char* name, GError** error);
  void onMenuCall(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* menuProperty(const char* name, GError** error);

  bool hasMenuItem(int id) const;
  GVariant* menuItemProperties(int id, GVariant* names) const;
  GVariant* menuLayout(int id, int depth, GVariant* names) const;
  void runMenuEvent(int id, const char* eventId);

  ConnectionPtr connection_;
  MainContextPtr context_;  // the tray thread's, where the retries wait
  CancellablePtr cancellable_;
  NodeInfoPtr itemInfo_;
  NodeInfoPtr menuInfo_;
  guint itemRegistration_ = 0;
  guint menuRegistration_ = 0;
  guint watch_ = 0;
  std::string watcherOwner_;  // the watcher that holds our registration
  std::string ownerNow_;      // the watcher's name owner, as the watch last told
  std::string warnedOwner_;   // the watcher whose refusal was logged last
  GSource* retry_ = nullptr;  // the next attempt with ownerNow_, while one waits
  int attempts_ = 0;          // with ownerNow_ so far
  bool held_ = false;
  TrayHeldHandler heldHandler_;
  bool released_ = false;

  int iconWidth_ = 0;
  int iconHeight_ = 0;
  std::vector<std::uint8_t> iconArgb_;
  std::string tooltip_;
  bool visible_ = false;
  std::vector<TrayMenuEntry> entries_;  // entry i has the menu id i + 1; the root is 0
  std::uint32_t revision_ = 1;
  TrayMouseHandler mouseUp_;
};

}  // namespace platform::linux_tray
