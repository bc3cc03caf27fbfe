// Starts a program and prints three figures in milliseconds: until its centred 1024 x 728 window
// shows the title bar colour and the page colour on screen; until that window was mapped; and how
// long after the mapping the window still showed something other than the page's colour (what lay
// behind it, as nothing had been drawn yet). Then ends the program with SIGTERM.
// Usage: paint_probe <program> [args...]   (prints "timeout" after 30 s)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool PixelIs(Display* display, Window root, int x, int y, unsigned long rgb) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel == rgb;
}

// True once a top-level window of the probed size has been mapped since the last call.
bool SawWindowMapped(Display* display) {
  bool mapped = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, event.xmap.window, &attributes) != 0 &&
        attributes.width == 1024 && attributes.height == 728) {
      mapped = true;
    }
  }
  return mapped;
}

long long MillisecondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  int left = WidthOfScreen(DefaultScreenOfDisplay(display)) / 2 - 1024 / 2;
  int top = HeightOfScreen(DefaultScreenOfDisplay(display)) / 2 - 728 / 2;

  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 2;
  std::optional<Clock::time_point> mapped;
  std::optional<Clock::time_point> painted;
  Clock::time_point lastUnpainted{};
  while (Clock::now() - start < std::chrono::seconds(30)) {
    if (!mapped && SawWindowMapped(display)) mapped = Clock::now();
    bool pageColour = PixelIs(display, root, left + 1000, top + 700, 0x07111f);
    if (mapped && !pageColour) lastUnpainted = Clock::now();
    if (pageColour && PixelIs(display, root, left + 512, top + 20, 0x091522)) {
      painted = Clock::now();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A map seen in the same pass as the paint counts as no earlier than the paint.
  if (painted && !mapped && SawWindowMapped(display)) mapped = painted;
  if (painted) {
    long long unpainted =
        mapped && lastUnpainted > *mapped ? MillisecondsSince(*mapped, lastUnpainted) : 0LL;
    std::printf("%lld %lld %lld\n", MillisecondsSince(start, *painted),
                mapped ? MillisecondsSince(start, *mapped) : -1LL, unpainted);
  } else {
    std::printf("timeout\n");
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
