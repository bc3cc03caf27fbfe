// Starts a program and prints the milliseconds until its centred 1024 x 728 window shows the title
// bar colour and the page colour on screen; then ends the program with SIGTERM.
// Usage: paint_probe <program> [args...]   (prints "timeout" after 30 s)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace {

bool PixelIs(Display* display, Window root, int x, int y, unsigned long rgb) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel == rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  Window root = DefaultRootWindow(display);
  int left = WidthOfScreen(DefaultScreenOfDisplay(display)) / 2 - 1024 / 2;
  int top = HeightOfScreen(DefaultScreenOfDisplay(display)) / 2 - 728 / 2;

  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 2;
  bool painted = false;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    if (PixelIs(display, root, left + 512, top + 20, 0x091522) &&
        PixelIs(display, root, left + 1000, top + 700, 0x07111f)) {
      painted = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (painted) {
    std::printf("%lld\n", static_cast<long long>(elapsed.count()));
  } else {
    std::printf("timeout\n");
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
