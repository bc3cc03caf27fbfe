/*
 * Test helpers for driving a real program under X: spawning children with redirected output,
 * reading /proc, finding and inspecting windows, a fake default browser, a loopback HTTP recorder
 * and screenshots. Child starts its process with posix_spawn and sends stdout and stderr into
 * files in a TempDir of its own. Each poll through waitExit notes the child's descendants with
 * their start times, so the destructor can later kill exactly those processes, even after the
 * child has been reaped. Most X queries share one lazily opened Display, while ScreenWatch keeps a
 * connection of its own for event selection.
 */
#include "tests/shell/display/desktop_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

// The process's own environment, copied into each Child before the overrides are applied.
extern char** environ;

namespace shell_test {

// Binary mode keeps bytes such as the NULs in /proc files unchanged; a missing or unreadable file
// gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads until EOF, and pclose runs through the unique_ptr deleter. The command's exit status is
// discarded, so a failure shows only as short or empty output.
std::string Capture(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Each search restarts at at + 1, so overlapping matches count: "aaa" holds "aa" twice.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // done() is asked once more after the deadline, so a condition that turns true during the last
    // 25 ms sleep still counts.
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(25ms);
  }
  return true;
}

TempDir::TempDir() {
  // mkdtemp rewrites the trailing XXXXXX in place, so pattern must be a writable buffer;
  // afterwards it holds the created path.
  std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are swallowed so that the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             bool newSession) {
  // Starts from the whole inherited environment, keyed by name; an entry without '=' is dropped.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) {
    // An empty value means unset, so no variable can be passed with an empty string as its value.
    if (value.empty()) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  // envStrings and args own the characters that envp and argp point into, so they must outlive the
  // posix_spawn call.
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = output_.path() + "/stdout";
  std::string err = output_.path() + "/stderr";
  // In the child, descriptors 1 and 2 are opened onto truncated files in output_; stdin stays
  // inherited.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // posix_spawn does not search PATH, so argv[0] must be a path to the executable.
  int rc = posix_spawn(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

// The pids that the process's threads have started and that still run.
static std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> pids;
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    // Every thread of the process has its own children file. Reading all of them catches processes
    // started from any thread. A missing /proc entry gives an empty list, because the iterator's
    // error is ignored.
    std::istringstream in(ReadFile(task.path().string() + "/children"));
    pid_t child = 0;
    while (in >> child) pids.push_back(child);
  }
  return pids;
}

// When the process started, in clock ticks after boot; nothing once it has ended (a zombie has).
static std::optional<unsigned long long> StartTime(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may itself hold spaces or ')', so the fields are counted from
  // the last ')'.
  auto end = stat.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  // After the name: the state, the third field, and on to the start time, the 22nd.
  std::istringstream fields(stat.substr(end + 1));
  std::string state, skipped;
  fields >> state;
  // Eighteen reads skip fields 4 to 21, which leaves the start time, field 22, next in line.
  for (int field = 4; field < 22; ++field) fields >> skipped;
  unsigned long long started = 0;
  // A zombie, or a stat that cannot be read or parsed, gives no time, and callers then treat the
  // process as ended.
  if (state == "Z" || !(fields >> started)) return std::nullopt;
  return started;
}

Child::~Child() {
  if (running()) {
    kill(pid_, SIGKILL);
    waitExit(5s);
  }
  // A pid counts as the noted process only while its start time still matches. A reused pid has a
  // different start time and is left alone. The second wait's result is not checked.
  if (!WaitUntil([this] { return descendantsEnded(); }, 5s)) {
    for (const auto& [pid, started] : descendants_) {
      if (StartTime(pid) == started) kill(pid, SIGKILL);
    }
    WaitUntil([this] { return descendantsEnded(); }, 5s);
  }
}

void Child::noteDescendants() {
  std::vector<pid_t> pids = ChildrenOf(pid_);
  // An index loop, because pids grows while it runs. Grandchildren are appended and visited in
  // turn, which walks the whole tree breadth-first. A process that has already ended contributes
  // nothing below it.
  for (std::size_t i = 0; i < pids.size(); ++i) {
    if (std::optional<unsigned long long> started = StartTime(pids[i])) {
      // Noting a pid again overwrites its start time, so a reused pid records the newer process.
      descendants_[pids[i]] = *started;
      for (pid_t below : ChildrenOf(pids[i])) pids.push_back(below);
    }
  }
}

bool Child::descendantsEnded() const {
  for (const auto& [pid, started] : descendants_) {
    // An ended process gives nullopt, which never equals a noted time, so it counts as ended.
    if (StartTime(pid) == started) return false;
  }
  return true;
}

// A zero timeout makes a single waitpid attempt, which also refreshes descendants_ while the child
// still runs.
bool Child::running() { return !waitExit(0ms).has_value(); }

std::optional<int> Child::waitExit(std::chrono::milliseconds timeout) {
  // Once the child is reaped, the status is cached and waitpid is not called again on a pid that
  // may since belong to another process.
  if (status_) return status_;
  WaitUntil(
      [this] {
        int status = 0;
        pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
          // Exit status 3 gives 3, while a kill by signal 9 gives -1009, so the two ranges never
          // overlap.
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        } else if (ended == 0) {
          // While the child runs, every poll notes its descendants, so they stay known if it dies
          // before the next poll.
          noteDescendants();
        }
        return status_.has_value();
      },
      timeout);
  return status_;
}

// What the child has started is noted before the signal can end it. Once the child is reaped, its
// pid may be another process's.
void Child::signal(int sig) {
  if (!status_) noteDescendants();
  kill(pid_, sig);
}

void Child::signalGroup(int sig) {
  if (!status_) noteDescendants();
  // A negative pid addresses the process group with id pid_, which is the child's own group when
  // it was started with newSession.
  kill(-pid_, sig);
}

std::vector<pid_t> Child::children() const { return ChildrenOf(pid_); }

bool ProcessAlive(pid_t pid) { return StartTime(pid).has_value(); }

std::vector<pid_t> ProcessesWith(const std::string& entry) {
  std::vector<pid_t> pids;
  std::error_code ignored;
  for (const auto& proc : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = proc.path().filename();
    // Only the all-digit entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // An environ that cannot be read comes back empty, so that process is simply not listed.
    std::istringstream environment(ReadFile(proc.path().string() + "/environ"));
    std::string variable;
    while (std::getline(environment, variable, '\0')) {
      // Matches the whole NAME=value entry exactly, not a prefix of it.
      if (variable == entry) {
        pids.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return pids;
}

std::string CommandLine(pid_t pid) {
  std::string line = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  // Each argument ends in a NUL, so the result ends with a trailing space.
  for (char& c : line) c = c == '\0' ? ' ' : c;
  return line;
}

unsigned long long SignalMask(pid_t pid, const std::string& field) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    // The mask is hexadecimal; stoull skips the whitespace after the colon.
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), 0, 16);
  }
  return 0;
}

std::string Child::stderrText() const { return ReadFile(output_.path() + "/stderr"); }
std::string Child::stdoutText() const { return ReadFile(output_.path() + "/stdout"); }

unsigned long FindWindow(pid_t pid, const std::string& name) {
  // --all: by default xdotool matches windows that meet either condition, another program's too.
  std::string ids = Capture("xdotool search --all --pid " + std::to_string(pid) + " --name '^" +
                            name + "$' 2>/dev/null");
  std::istringstream in(ids);
  unsigned long window = 0;
  // GTK's client leader is a tiny unmapped window with the same pid and title: skip it.
  while (in >> window) {
    // A window that has vanished reads as width 0, so it is skipped as well.
    if (WindowGeometry(window).width > 100) return window;
  }
  return 0;
}

WindowManager::WindowManager() {
  // The XDG folders point into home_, so openbox reads and writes nothing of the user's.
  openbox_ = std::make_unique<Child>(
      std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
      std::map<std::string, std::string>{{"XDG_CACHE_HOME", home_.path() + "/cache"},
                                         {"XDG_CONFIG_HOME", home_.path() + "/config"},
                                         {"XDG_DATA_HOME", home_.path() + "/data"}});
  bool managing = false;
  // Polls with WaitUntil's default 20 s timeout, stopping early if openbox exits.
  WaitUntil([&] {
    managing = Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
               std::string::npos;
    return managing || !openbox_->running();
  });
  // failure_ stays empty on success.
  if (managing) return;
  // With a zero timeout, an openbox that still runs gives nullopt, which selects the "has not
  // taken the screen" message.
  std::optional<int> status = openbox_->waitExit(0ms);
  // openbox writes its messages to stdout.
  failure_ = "openbox " +
             (status ? "ended with status " + std::to_string(*status)
                     : std::string("runs but has not taken the screen")) +
             "; it wrote: " + openbox_->stdoutText() + openbox_->stderrText();
}

FakeBrowser::FakeBrowser(const std::string& configHome, const std::string& dataHome)
    : record_(dataHome + "/opened") {
  std::filesystem::create_directories(dataHome + "/applications");
  // The handler runs sh with the address as $1 and overwrites record_ with it, so opened() reports
  // only the latest address.
  std::ofstream(dataHome + "/applications/test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Browser\n"
      << "Exec=sh -c 'echo \"$1\" > " << record_ << "' sh %u\n"
      << "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  // The choice takes effect only for a program that uses configHome as its XDG_CONFIG_HOME.
  std::ofstream(configHome + "/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n"
      << "x-scheme-handler/http=test-browser.desktop\n";
}

std::string FakeBrowser::opened() const {
  std::ifstream in(record_);
  std::string uri;
  // Reads the first line only, so a missing file gives "".
  std::getline(in, uri);
  return uri;
}

// Shared with the server thread through a shared_ptr, so the thread's captured copy stays valid on
// its own.
struct RecordingServer::State {
  int listener = -1;
  std::atomic<bool> stopping{false};
  mutable std::mutex mu;
  std::vector<std::string> requests;
  std::thread thread;
};

RecordingServer::RecordingServer() : state_(std::make_shared<State>()) {
  state_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  // The zeroed address leaves port 0, so the kernel picks a free port, and getsockname then
  // reports it.
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (state_->listener < 0 || bind(state_->listener, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
      listen(state_->listener, 16) != 0 ||
      getsockname(state_->listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(at.sin_port);
  // The 100 ms poll timeout lets the loop notice stopping within about that time, which bounds the
  // destructor's join.
  state_->thread = std::thread([state = state_] {
    while (!state->stopping) {
      pollfd waiting{state->listener, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      int connection = accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string request;
      char buffer[4096];
      ssize_t n = 0;
      // Reads only up to the blank line that ends the headers; a request body is never read.
      while (request.find("\r\n\r\n") == std::string::npos &&
             (n = read(connection, buffer, sizeof buffer)) > 0) {
        request.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard lock(state->mu);
        // Only the request line is kept, such as "GET /x HTTP/1.1"; a connection that sent nothing
        // records an empty string.
        state->requests.push_back(request.substr(0, request.find("\r\n")));
      }
      const std::string body = "<!doctype html><title>elsewhere</title><body>elsewhere</body>";
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                 body;
      if (write(connection, answer.data(), answer.size()) < 0) {
        // The client went away: nothing to answer.
      }
      close(connection);
    }
  });
}

RecordingServer::~RecordingServer() {
  state_->stopping = true;
  // The thread is joined before the listener closes, so it never polls a closed descriptor.
  state_->thread.join();
  close(state_->listener);
}

std::string RecordingServer::address(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RecordingServer::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->requests;
}

// One connection for all the looking; xwininfo takes a sizeable part of a second per call.
static Display* Connection() {
  // Opened on first use and never closed. A failed open stays null, so every later call throws as
  // well.
  static Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("no display");
  return display;
}

Geometry WindowGeometry(unsigned long window) {
  Display* display = Connection();
  Geometry g;
  XWindowAttributes attributes{};
  // A no-op error handler keeps a window that has vanished from reaching Xlib's default handler.
  // On failure g stays zeroed, with viewable false.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (XGetWindowAttributes(display, window, &attributes)) {
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    g.viewable = attributes.map_state == IsViewable;
  }
  // XSync makes any pending error arrive while the silent handler is still installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  return g;
}

unsigned long FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(Connection(), &focus, &revert);
  return focus;
}

std::string WindowProperty(unsigned long window, const std::string& property) {
  return Capture("xprop -id " + std::to_string(window) + " " + property + " 2>/dev/null");
}

std::pair<int, int> ScreenSize() {
  Screen* screen = DefaultScreenOfDisplay(Connection());
  return {WidthOfScreen(screen), HeightOfScreen(screen)};
}

std::vector<std::string> WindowIconSizes(unsigned long window) {
  Display* display = Connection();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> sizes;
  // A length of 1 << 24 longs asks for the whole property in one read.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 24,
                         False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      data != nullptr && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);  // 32-bit items come as longs
    for (unsigned long i = 0; i + 1 < count;) {
      unsigned long width = values[i], height = values[i + 1];
      sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
      // Each picture is its width, its height, then width * height pixels. A 16x16 icon takes 2 +
      // 256 items, so the next header starts 258 items on.
      i += 2 + width * height;
    }
  }
  if (data != nullptr) XFree(data);
  return sizes;
}

void SendCloseRequest(unsigned long window) {
  Display* display = Connection();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // data.l[0] names the protocol and data.l[1] carries the timestamp, as the WM_PROTOCOLS
  // convention has it.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Flushes without waiting for a reply, so the request has only been sent, not handled, when this
  // returns.
  XFlush(display);
}

Screenshot Screenshot::Take() {
  // import writes a file far faster than a pipe.
  TempDir folder;
  std::string file = folder.path() + "/screen.ppm";
  Capture("import -window root -depth 8 ppm:" + file + " 2>/dev/null");
  // The pixels are read before the TempDir, and the file with it, is removed on return.
  return FromPpm(ReadFile(file));
}

Screenshot Screenshot::FromFile(const std::string& path) {
  TempDir folder;
  std::string file = folder.path() + "/picture.ppm";
  // convert turns any format that ImageMagick reads into 8-bit binary PPM, so FromPpm has a single
  // format to parse.
  Capture("convert '" + path + "' -depth 8 ppm:" + file + " 2>/dev/null");
  return FromPpm(ReadFile(file));
}

Screenshot Screenshot::FromPpm(const std::string& ppm) {
  Screenshot shot;
  std::istringstream in(ppm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width_ >> shot.height_ >> maxValue;
  // Consumes the single whitespace byte after the maximum value, where the binary pixel data
  // begins.
  in.get();
  if (magic != "P6" || maxValue != 255) throw std::runtime_error("unexpected screenshot format");
  std::size_t size = static_cast<std::size_t>(shot.width_) * shot.height_ * 3;
  // resize fills with zeros, so a short file leaves the missing pixels black.
  shot.pixels_.resize(size);
  in.read(reinterpret_cast<char*>(shot.pixels_.data()), static_cast<std::streamsize>(size));
  return shot;
}

Rgb Screenshot::at(int x, int y) const {
  // Out-of-range reads give {-1, -1, -1}, a colour that no pixel has, so a rectangle may reach
  // past the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

double Screenshot::share(int x, int y, int width, int height, Rgb colour) const {
  int matching = count(x, y, width, height, [&](Rgb c) { return c == colour; });
  // A zero-area rectangle gives 0 instead of dividing by zero; 30 matches in a 10x5 rectangle give
  // 0.6.
  return width * height == 0 ? 0 : static_cast<double>(matching) / (width * height);
}

int Screenshot::count(int x, int y, int width, int height,
                      const std::function<bool(Rgb)>& test) const {
  int matching = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) matching += test(at(column, row));
  }
  return matching;
}

int Screenshot::differences(const Screenshot& other, int x, int y, int width, int height) const {
  int count = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      // A pixel outside both pictures matches as {-1, -1, -1}, while a pixel inside only one of
      // them always counts as a difference.
      count += !(at(column, row) == other.at(column, row));
    }
  }
  return count;
}

struct ScreenWatch::Connection {
  Display* display = nullptr;
  Window root = 0;
};

ScreenWatch::ScreenWatch() : x_(std::make_unique<Connection>()) {
  // A connection separate from the shared one, so the events selected here arrive only on it.
  x_->display = XOpenDisplay(nullptr);
  if (x_->display == nullptr) throw std::runtime_error("cannot open the display");
  x_->root = DefaultRootWindow(x_->display);
  // SubstructureNotify on the root reports a MapNotify for each window mapped as a direct child of
  // the root.
  XSelectInput(x_->display, x_->root, SubstructureNotifyMask);
  XSync(x_->display, False);
}

ScreenWatch::~ScreenWatch() {
  setDesktopColour({0, 0, 0});
  XCloseDisplay(x_->display);
}

void ScreenWatch::setDesktopColour(Rgb colour) {
  XSetWindowBackground(x_->display, x_->root,
                       static_cast<unsigned long>(colour.r) << 16 | colour.g << 8 | colour.b);
  XClearWindow(x_->display, x_->root);
  XSync(x_->display, False);
}

bool ScreenWatch::sawMainWindowMapped() {
  bool mapped = false;
  // Drains every queued event, so each mapping is seen by one call only.
  while (XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type != MapNotify) continue;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x_->display, event.xmap.window, &attributes) != 0 &&
        attributes.width == 1024 && attributes.height == 728) {
      mapped = true;
    }
  }
  return mapped;
}

Rgb ScreenWatch::pixel(int x, int y) {
  XImage* image = XGetImage(x_->display, x_->root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {-1, -1, -1};
  unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {static_cast<int>(value >> 16 & 0xff), static_cast<int>(value >> 8 & 0xff),
          static_cast<int>(value & 0xff)};
}

// Output and errors are discarded, and a failing command goes unreported.
void Xdotool(const std::string& arguments) { Capture("xdotool " + arguments + " 2>/dev/null"); }

}  // namespace shell_test
