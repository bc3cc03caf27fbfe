// Runs the shell with a page whose script sends the main frame to the address given as the
// argument, then hides the window through the page object a moment later: only a page that is
// still ours, with the shell's scripts, can do that. It stands in for a program whose tray icon a
// panel holds, so that the page's request hides the window rather than minimising it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shell.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static const std::string page =
      std::string("<!doctype html><html><head><title>probe</title></head>") +
      "<body style=\"background:#07111f\"><script>addEventListener('load', () => {" +
      "  location.href = '" + argv[1] + "';" +
      "  setTimeout(() => window.desktopShell.hide(), 1000);" + "});</script></body></html>";
  static const platform::PageFile files[] = {
      {"index.html", reinterpret_cast<const unsigned char*>(page.data()), page.size()}};

  platform::WindowOptions options;
  options.title = "navigation probe";
  options.width = 400;
  options.height = 300;
  options.pageFiles = files;
  options.pageFileCount = 1;
  options.onStartup = [](platform::Context* ctx) { platform::WindowSetHideable(ctx, true); };
  const platform::RunEnd end = platform::Run(options);
  if (!end.startError.empty()) std::fprintf(stderr, "Error: %s\n", end.startError.c_str());
  std::fflush(stderr);
  std::_Exit(0);
}
