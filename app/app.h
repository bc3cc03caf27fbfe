// The application object: keeps the shell's context for the tray and hands the tray's host window
// to the shutdown hook.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/shell.h"
#include "platform/tray.h"

namespace app {

// The PNG bytes that the tray decodes.
struct TrayPicture {
  const unsigned char* data;
  std::size_t size;
};

class App {
 public:
  // Makes the toolkit on the tray thread, where everything of the tray lives.
  using ToolkitFactory = std::function<std::unique_ptr<platform::TrayToolkit>()>;

  App(ToolkitFactory makeToolkit, TrayPicture picture);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The start-up hook: stores ctx, starts the tray thread, returns at once.
  void startup(platform::Context* ctx);
  // The shutdown hook: takes the tray host out under trayMu, then closes it, waiting.
  void shutdown(platform::Context* ctx);

  // Tray handlers, run on the tray thread.
  void showMainWindow();
  void quitFromTray();
  void handleTrayMouseUp(int x, int y, int button);
  // Whether a notification area holds the icon: only then may the window be hidden.
  void handleTrayHeld(bool held);

  // Builds the tray and runs its loop; the body of the tray thread.
  void startTray();

  // Written once by startup before the tray thread starts, only read afterwards.
  platform::Context* ctx = nullptr;
  // Guards trayHost and nothing else; never held while calling the toolkit or the shell.
  std::mutex trayMu;
  std::shared_ptr<platform::TrayHost> trayHost;

 private:
  ToolkitFactory makeToolkit_;
  TrayPicture picture_;
};

// Makes an empty App: no context, an unlocked mutex, no tray host.
std::unique_ptr<App> NewApp();

}  // namespace app
