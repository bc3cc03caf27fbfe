// The application object: keeps the shell's context for the tray and hands the tray's host window
// to the shutdown hook.
#pragma once

#include <memory>
#include <mutex>

#include "platform/shell.h"

namespace app {

class App {
 public:
  // The start-up hook: stores ctx, starts the tray thread, returns at once.
  void startup(platform::Context* ctx);
  // The shutdown hook: takes the tray host out under trayMu, then closes it, waiting.
  void shutdown(platform::Context* ctx);
  // (the tray's members and the rest of App are filled in with the tray)
};

// Makes an empty App: no context, an unlocked mutex, no tray host.
std::unique_ptr<App> NewApp();

}  // namespace app
