#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/shell.h"

extern const platform::PageFile kPageFiles[];
extern const std::size_t kPageFiles_count;

int main() {
  std::unique_ptr<app::App> application = app::NewApp();
  app::App* self = application.get();

  platform::WindowOptions options;
  options.title = "Quoravel";
  options.width = 1024;
  options.height = 728;
  options.minWidth = 1000;
  options.minHeight = 680;
  options.frameless = true;
  options.hideOnClose = true;
  options.background = {7, 17, 31, 1};
  options.pageFiles = kPageFiles;
  options.pageFileCount = kPageFiles_count;
  options.enableDefaultContextMenu = false;
  options.onStartup = [self](platform::Context* ctx) { self->startup(ctx); };
  options.onShutdown = [self](platform::Context* ctx) { self->shutdown(ctx); };

  const platform::RunEnd end = platform::Run(options);
  if (!end.startError.empty()) std::fputs(("Error: " + end.startError + "\n").c_str(), stderr);

  // The tray thread may still run and use the App: end at once, without destructors. A run that
  // never started, or lost its page, fails, so that whoever started it can tell.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(end.failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}
