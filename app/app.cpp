/*
 * Runs the application's tray on a thread of its own and turns tray clicks into calls on the
 * shell's window. startup keeps the context and starts that thread. The thread builds the host,
 * icon, menu and handlers through the injected toolkit factory, publishes the host in trayHost
 * under trayMu, then blocks in the toolkit's loop. shutdown takes the host out under the same
 * mutex and closes it outside the lock.
 */
#include "app/app.h"

#include <string>
#include <thread>
#include <utility>

#include "app/log.h"
#include "app/tray_picture.h"

namespace app {
namespace {

constexpr const char* kTooltip = "Quoravel";
constexpr const char* kShowEntry = "显示主页面";
constexpr const char* kQuitEntry = "退出";

// Runs its action when the scope ends; the tray's releases, in reverse order of registration.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { action_(); }

 private:
  F action_;
};

}  // namespace

App::App(ToolkitFactory makeToolkit, TrayPicture picture)
    : makeToolkit_(std::move(makeToolkit)), picture_(picture) {}

std::unique_ptr<App> NewApp() {
  return std::make_unique<App>(platform::NewTrayToolkit,
                               TrayPicture{kTrayPicturePng, kTrayPicturePngSize});
}

void App::startup(platform::Context* context) {
  ctx = context;
  // The thread captures this and is detached, never joined, so the App must outlive it.
  std::thread([this] { startTray(); }).detach();
}

void App::shutdown(platform::Context* /*context*/) {
  std::shared_ptr<platform::TrayHost> host;
  {
    std::lock_guard<std::mutex> lock(trayMu);
    host = std::move(trayHost);
    trayHost.reset();
  }
  // close runs after the lock is released, since the tray thread takes trayMu itself when its loop
  // returns.
  if (host) host->close();
}

void App::showMainWindow() {
  platform::WindowUnminimise(ctx);
  platform::WindowShow(ctx);
}

void App::quitFromTray() { platform::WindowQuit(ctx); }

void App::handleTrayMouseUp(int /*x*/, int /*y*/, int button) {
  // Other buttons are ignored, and the coordinates are unused.
  if (button == 1) showMainWindow();
}

void App::handleTrayHeld(bool held) { platform::WindowSetHideable(ctx, held); }

void App::startTray() {
  const std::unique_ptr<platform::TrayToolkit> toolkit = makeToolkit_();

  std::shared_ptr<platform::TrayHost> host;
  // Each failing step logs and returns, and the guards registered so far release what was made.
  if (auto err = toolkit->createHost(&host)) return LogError("创建托盘宿主失败: %v", *err);
  ScopeExit releaseHost([&host] { host->release(); });

  platform::TrayImage image;
  if (auto err = platform::DecodePng(picture_.data, picture_.size, &image)) {
    return LogError("读取托盘图标失败: %v", *err);
  }
  std::unique_ptr<platform::TrayIcon> icon;
  if (auto err = toolkit->createIcon(image, &icon)) return LogError("创建托盘图标失败: %v", *err);

  std::unique_ptr<platform::TrayNotifyIcon> notifyIcon;
  // An error that still yields a notify icon is only logged, and setup carries on with that icon.
  if (auto err = toolkit->createNotifyIcon(*host, &notifyIcon)) {
    LogError("创建系统托盘失败: %v", *err);
    // No panel has taken the icon yet (none runs, or it starts later): the icon waits for one.
    if (!notifyIcon) return;
  }
  // Registered after releaseHost, so it runs first: the notify icon is released before its host.
  ScopeExit releaseNotifyIcon([&notifyIcon] { notifyIcon->release(); });

  if (auto err = notifyIcon->setIcon(*icon)) return LogError("设置托盘图标失败: %v", *err);
  if (auto err = notifyIcon->setTooltip(kTooltip)) return LogError("设置托盘提示失败: %v", *err);

  const platform::TrayMenuEntry showEntry{kShowEntry, {[this] { showMainWindow(); }}};
  const platform::TrayMenuEntry quitEntry{kQuitEntry, {[this] { quitFromTray(); }}};
  if (auto err = notifyIcon->appendMenuEntry(showEntry)) {
    return LogError("添加显示菜单失败: %v", *err);
  }
  if (auto err = notifyIcon->appendMenuEntry(quitEntry)) {
    return LogError("添加退出菜单失败: %v", *err);
  }
  if (auto err = notifyIcon->setVisible(true)) return LogError("显示系统托盘失败: %v", *err);
  notifyIcon->setMouseUpHandler(
      [this](int x, int y, int button) { handleTrayMouseUp(x, y, button); });
  notifyIcon->setHeldHandler([this](bool held) { handleTrayHeld(held); });

  {
    // Published only once the tray is complete; a shutdown before this point finds no host to
    // close.
    std::lock_guard<std::mutex> lock(trayMu);
    trayHost = host;
  }
  toolkit->runLoop(*host);
  {
    std::lock_guard<std::mutex> lock(trayMu);
    // If shutdown already took the host, trayHost is empty and stays so.
    if (trayHost == host) trayHost.reset();
  }
}

}  // namespace app
