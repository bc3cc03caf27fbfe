// The desktop shell as the portable code sees it: no toolkit types cross this line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The shell's application context: handed to the start-up hook and passed back to the shell's
// quit, show and un-minimise operations. Safe to use from any thread.
class Context {
 public:
  virtual ~Context() = default;
  // Queued to the main thread; returns at once. Ends the main loop, which leads to the shutdown
  // hook.
  virtual void quit() = 0;
  // Queued to the main thread; returns at once. Restores a minimised window, otherwise shows it,
  // then brings it to the foreground with the keyboard focus.
  virtual void show() = 0;
  // Runs on the calling thread: asks the main thread to restore the window (deiconify and
  // unmaximize) and waits until that has been handled while dispatching the calling thread's own
  // main context. The show that follows makes the window visible: in one step, so that a close
  // request can never land between two shows and be undone by the second.
  virtual void unminimise() = 0;
  // Whether hiding the window leaves a way back to it (a tray icon that a notification area
  // holds). While it does not, a close request and the page's hide request minimise the window
  // instead, so that it stays in the task bar. Off at first; safe from any thread.
  virtual void setHideable(bool hideable) = 0;
};

// The shell's operations. A null context ends the process with exit status 1.
void WindowQuit(Context* ctx);
void WindowShow(Context* ctx);
void WindowUnminimise(Context* ctx);
void WindowSetHideable(Context* ctx, bool hideable);

struct Rgba {
  std::uint8_t r, g, b, a;
};

// A read-only file of the embedded page tree.
struct PageFile {
  std::string path;  // for example "index.html" or "assets/index-abc123.js"
  const unsigned char* data;
  std::size_t size;
};

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  bool frameless = false;
  bool hideOnClose = false;
  Rgba background{0, 0, 0, 255};
  const PageFile* pageFiles = nullptr;  // the page tree, already rooted at the folder of index.html
  std::size_t pageFileCount = 0;
  bool enableDefaultContextMenu = true;
  std::function<void(Context*)> onStartup;   // called once on a thread of the shell's own
  std::function<void(Context*)> onShutdown;  // called once on the main thread at the end
};

// How a run of the shell ended.
struct RunEnd {
  // Why the shell could not start (before any window existed); empty once it has started.
  std::string startError;
  // The shell gave up the page after it had started (it logged why and told the user); the run
  // has failed, however it then ended.
  bool gaveUp = false;

  bool failed() const { return !startError.empty() || gaveUp; }
};

// Runs the shell until it quits or cannot start.
RunEnd Run(const WindowOptions& options);

}  // namespace platform
