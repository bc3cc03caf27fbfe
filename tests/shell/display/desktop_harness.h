// Starts the real program and looks at it from outside, as a user and a window manager would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell_test {

using namespace std::chrono_literals;

// Runs a shell command and returns what it printed on stdout.
std::string Capture(const std::string& command);
// The whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// How often part stands in text.
std::size_t Occurrences(const std::string& text, const std::string& part);

// Polls until done() holds or the timeout passes; returns done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s);

// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A child process with its own environment overrides; stderr goes to a file.
class Child {
 public:
  // env: variables to set (an empty value unsets the variable). newSession: the child leads a
  // session and process group of its own, as under setsid, so that signalGroup reaches only it
  // and what it starts.
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        bool newSession = false);
  // Kills the process if it still runs, then waits for what it started, which outlives it for a
  // moment, still writing into the folders it was given; kills that too after a few seconds.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once the process has ended within the timeout; -1000 - signal if killed.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = 20s);
  void signal(int sig);
  // Sends sig to the child's whole process group, as a terminal's Ctrl+C or a logout does.
  void signalGroup(int sig);
  // The processes the child has started and that still run.
  std::vector<pid_t> children() const;
  std::string stderrText() const;
  std::string stdoutText() const;

 private:
  // Notes the processes that run below the child. Once it has ended they are no one's children.
  void noteDescendants();
  bool descendantsEnded() const;

  TempDir output_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  // By pid, the start time, which tells the process from a later one with the same pid.
  std::map<pid_t, unsigned long long> descendants_;
};

// openbox on the display, its log and settings in a folder of its own rather than the user's home.
class WindowManager {
 public:
  // Starts openbox and waits until it manages the screen.
  WindowManager();
  // Empty once it manages the screen; otherwise why it does not, with what openbox wrote.
  const std::string& failure() const { return failure_; }

 private:
  TempDir home_;
  std::unique_ptr<Child> openbox_;
  std::string failure_;
};

// The user's default browser replaced by one that only notes the address it was asked to open.
// Its handler lives in dataHome; the choice of it goes into configHome's mimeapps.list.
class FakeBrowser {
 public:
  FakeBrowser(const std::string& configHome, const std::string& dataHome);
  // The address opened last, or "".
  std::string opened() const;

 private:
  std::string record_;
};

// An HTTP server on 127.0.0.1 that answers every request with a small page of its own and notes
// the request lines it got.
class RecordingServer {
 public:
  RecordingServer();
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;
  // "http://127.0.0.1:<port>" + path
  std::string address(const std::string& path) const;
  std::vector<std::string> requests() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// Whether the process exists and has not ended (a zombie has ended).
bool ProcessAlive(pid_t pid);
// The processes whose environment holds `entry` ("NAME=value"): whoever got it, and what they
// started since, which inherits it.
std::vector<pid_t> ProcessesWith(const std::string& entry);
// The process's command line, its arguments separated by spaces.
std::string CommandLine(pid_t pid);
// A signal mask of /proc/PID/status ("SigBlk", "SigCgt"), 0 when the process is gone.
unsigned long long SignalMask(pid_t pid, const std::string& field);

// The top-level window of pid whose title is name, or 0.
unsigned long FindWindow(pid_t pid, const std::string& name = "Quoravel");
Geometry WindowGeometry(unsigned long window);
// The window that has the keyboard focus (or None, or PointerRoot).
unsigned long FocusedWindow();
std::string WindowProperty(unsigned long window, const std::string& property);
std::pair<int, int> ScreenSize();
// The sizes of the pictures in the window's _NET_WM_ICON, in order ("256x256", ...).
std::vector<std::string> WindowIconSizes(unsigned long window);

// Asks the window to close as a window manager does (WM_PROTOCOLS / WM_DELETE_WINDOW).
void SendCloseRequest(unsigned long window);

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A screenshot of the whole screen.
class Screenshot {
 public:
  static Screenshot Take();
  // A picture file that ImageMagick reads, such as a compositor's screenshot.
  static Screenshot FromFile(const std::string& path);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;
  // Share of the pixels of the rectangle that have exactly this colour.
  double share(int x, int y, int width, int height, Rgb colour) const;
  // Number of pixels of the rectangle whose colour passes the test.
  int count(int x, int y, int width, int height, const std::function<bool(Rgb)>& test) const;
  // Number of pixels that differ between the same rectangle of two screenshots.
  int differences(const Screenshot& other, int x, int y, int width, int height) const;

 private:
  static Screenshot FromPpm(const std::string& ppm);
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
};

// Watches the screen over a connection of its own: the main window's mapping and single pixels.
class ScreenWatch {
 public:
  ScreenWatch();
  ~ScreenWatch();  // gives the desktop its black back
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // The colour that the desktop (the root window) shows wherever no window covers it.
  void setDesktopColour(Rgb colour);
  // Whether a top-level window of the main window's size has been mapped since the last call.
  bool sawMainWindowMapped();
  Rgb pixel(int x, int y);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

// xdotool helpers.
void Xdotool(const std::string& arguments);

}  // namespace shell_test
