/*
 * Starts a headless weston with the test control module in a private runtime directory and drives
 * it. request sends one line over the module's Unix socket and reads until the module closes the
 * connection. screenshot runs weston-screenshooter in a fresh folder and loads the picture it
 * writes. FindPage finds the program's window by a long run of title bar colour.
 */
#include "tests/wayland/weston.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tests/shell/display/program.h"

namespace wayland_test {

using namespace shell_test;

namespace {

// Created under runtime_, and clientEnvironment gives clients the same name as WAYLAND_DISPLAY.
constexpr const char* kSocket = "wayland-quoravel-test";
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// A run of title bar colour this long starts a title bar: longer than any other area of that
// colour, and shorter than the bar left of the hide button.
constexpr int kTitleRun = 600;
// Only the title bar is measured, so FindPage reports this fixed height.
constexpr int kWindowHeight = 728;

}  // namespace

Weston::Weston() : control_(runtime_.path() + "/control") {
  compositor_ = std::make_unique<Child>(
      std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so", "--use-pixman",
                               "--width=" + std::to_string(kScreenWidth),
                               "--height=" + std::to_string(kScreenHeight),
                               std::string("--socket=") + kSocket, "--no-config", "--idle-time=0",
                               // lets weston-screenshooter take screenshots
                               "--debug", std::string("--modules=") + WESTON_CONTROL_MODULE,
                               "--log=" + runtime_.path() + "/weston.log"},
      std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.path()},
                                         {"QUORAVEL_WESTON_CONTROL", control_},
                                         {"WAYLAND_DISPLAY", ""},
                                         {"DISPLAY", ""}});
  // The module knows no "ping", so its "error: unknown request" shows it reads and answers; any
  // other reply keeps the wait going.
  bool up = WaitUntil([&] {
    return std::filesystem::exists(runtime_.path() + "/" + kSocket) &&
           std::filesystem::exists(control_) && request("ping") == "error: unknown request";
  });
  if (!up) throw std::runtime_error("weston did not come up: " + log());
}

Weston::~Weston() = default;  // the Child ends the compositor

std::map<std::string, std::string> Weston::clientEnvironment() const {
  return {{"XDG_RUNTIME_DIR", runtime_.path()},
          {"WAYLAND_DISPLAY", kSocket},
          {"GDK_BACKEND", "wayland"},
          {"DISPLAY", ""}};
}

std::string Weston::request(const std::string& line) const {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "error: no socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy leaves the last byte of the zeroed address alone, so the path always ends in a
  // terminator.
  std::strncpy(address.sun_path, control_.c_str(), sizeof address.sun_path - 1);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string text = line + "\n";
    // Reading until end of file works because the module closes the connection after one answer; a
    // short write leaves the answer empty.
    if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
      char buffer[256];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, n);
    }
  }
  close(fd);
  if (answer.empty()) return "error: no answer";
  // Only one line feed is dropped, so "ok\n" becomes "ok".
  if (answer.back() == '\n') answer.pop_back();
  return answer;
}

Screenshot Weston::screenshot() const {
  TempDir folder;
  Capture("cd '" + folder.path() + "' && XDG_RUNTIME_DIR='" + runtime_.path() +
          "' WAYLAND_DISPLAY=" + kSocket + " weston-screenshooter >/dev/null 2>&1");
  // The folder is new, so its first entry is the screenshooter's picture; if the folder is empty,
  // the loop falls through to the throw.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    return Screenshot::FromFile(entry.path().string());
  }
  throw std::runtime_error("weston-screenshooter wrote no picture");
}

std::string Weston::log() const {
  return Capture("cat '" + runtime_.path() + "/weston.log' 2>/dev/null");
}

std::optional<Geometry> FindPage(const Screenshot& shot) {
  for (int y = 0; y < shot.height(); ++y) {
    int run = 0;
    for (int x = 0; x < shot.width(); ++x) {
      // A pixel of any other colour resets the run, so only unbroken runs count.
      run = shot.at(x, y) == kTitleBar ? run + 1 : 0;
      if (run < kTitleRun) continue;
      int left = x - run + 1, right = x;
      while (shot.at(right + 1, y) == kTitleBar) ++right;
      // The first row that holds a run is the bar's top edge; if the run reaches 600 at x = 649,
      // left is 649 − 600 + 1 = 50.
      return Geometry{left, y, right - left + 1, kWindowHeight, true};
    }
  }
  return std::nullopt;
}

}  // namespace wayland_test
