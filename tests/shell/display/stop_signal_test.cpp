// Stop signals where the start hangs, and where the program starts the session bus itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

constexpr unsigned long long Bit(int sig) { return 1ull << (sig - 1); }
constexpr unsigned long long kStopSignals = Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGHUP);

// A private session bus that takes connections but, paused, never answers them.
class PausedBus {
 public:
  PausedBus() {
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (out == nullptr) throw std::runtime_error("cannot start dbus-daemon");
    char address[1024] = {}, pid[64] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    if (pclose(out) != 0 || !read) throw std::runtime_error("dbus-daemon did not start");
    address_ = address;
    address_.erase(address_.find_last_not_of("\r\n") + 1);
    pid_ = static_cast<pid_t>(std::stol(pid));
    kill(pid_, SIGSTOP);
  }
  ~PausedBus() { kill(pid_, SIGKILL); }
  PausedBus(const PausedBus&) = delete;
  PausedBus& operator=(const PausedBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// An X display on 127.0.0.1 whose server accepts connections and never answers them.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (int number = 50; number < 100 && name_.empty(); ++number) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      at.sin_port = htons(static_cast<uint16_t>(6000 + number));
      if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(fd_, 8) == 0) {
        name_ = "127.0.0.1:" + std::to_string(number);
      } else {
        close(fd_);
        fd_ = -1;
      }
    }
    if (name_.empty()) throw std::runtime_error("no free display port");
  }
  ~SilentDisplay() { close(fd_); }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

struct StuckStart {
  const char* name;
  bool onBus;  // otherwise on the display
  std::vector<int> signals;
};

void PrintTo(const StuckStart& start, std::ostream* out) { *out << start.name; }

class StuckStartTest : public testing::TestWithParam<StuckStart> {};

TEST_P(StuckStartTest, StopSignalEndsTheProgramWithinSeconds) {
  TempDir profile;
  std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", profile.path()}, {"NO_AT_BRIDGE", ""}};
  std::optional<PausedBus> bus;
  std::optional<SilentDisplay> display;
  if (GetParam().onBus) {
    // GTK's accessibility bridge waits for the bus inside GTK's start.
    bus.emplace();
    env["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
  } else {
    display.emplace();
    env["DISPLAY"] = display->name();
    env["WAYLAND_DISPLAY"] = "";
  }
  Child program({QUORAVEL_EXE}, env);
  // The signals are the program's from here on; then the start hangs.
  ASSERT_TRUE(WaitUntil(
      [&] { return (SignalMask(program.pid(), "SigCgt") & kStopSignals) == kStopSignals; }));
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(program.running()) << "the start did not hang: " << program.stderrText();

  for (int sig : GetParam().signals) {
    program.signal(sig);
    std::this_thread::sleep_for(200ms);
  }
  // Ended by the last signal's default action, as a program that does not take it would be.
  EXPECT_EQ(program.waitExit(10s), -1000 - GetParam().signals.back()) << program.stderrText();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StuckStartTest,
    testing::Values(StuckStart{"PausedBusThenSigterm", true, {SIGTERM}},
                    StuckStart{"PausedBusThenTwoSigints", true, {SIGINT, SIGINT}},
                    StuckStart{"SilentDisplayThenSigterm", false, {SIGTERM}},
                    StuckStart{"SilentDisplayThenTwoSigints", false, {SIGINT, SIGINT}}),
    [](const auto& info) { return std::string(info.param.name); });

class AutolaunchedBusTest : public testing::TestWithParam<bool> {
 protected:
  // Whatever the run left behind, ended, whatever the test found, and gone before home_ is: it
  // runs with home_ as its home.
  ~AutolaunchedBusTest() override {
    for (pid_t pid : ProcessesWith(mark_)) kill(pid, SIGKILL);
    WaitUntil([&] { return ProcessesWith(mark_).empty(); }, 5s);
  }

  TempDir home_;
  const std::string mark_ = "QUORAVEL_TEST_RUN=" + home_.path();
};

// Without a session bus address, GLib (or the accessibility bridge) starts a bus for the display,
// which outlives the program and starts services for other programs later.
TEST_P(AutolaunchedBusTest, NothingLeftBehindHoldsTheStopSignalsBlocked) {
  const bool bridge = GetParam();
  const auto eq = mark_.find('=');
  Child program({QUORAVEL_EXE}, {{"HOME", home_.path()},
                                 {"XDG_CONFIG_HOME", home_.path() + "/config"},
                                 {"DBUS_SESSION_BUS_ADDRESS", ""},
                                 {"NO_AT_BRIDGE", bridge ? "" : "1"},
                                 {mark_.substr(0, eq), mark_.substr(eq + 1)}});
  ASSERT_NE(WaitForPaintedWindow(program), 0u);
  const std::vector<pid_t> helpers = program.children();
  program.signal(SIGTERM);
  ASSERT_EQ(program.waitExit(), 0) << program.stderrText();
  for (pid_t helper : helpers) {
    ASSERT_TRUE(WaitUntil([&] { return !ProcessAlive(helper); })) << CommandLine(helper);
  }
  // Another program on the display has the bus start a service.
  const std::string started =
      Capture("env -u DBUS_SESSION_BUS_ADDRESS HOME='" + home_.path() +
              "' dbus-send --session --print-reply --dest=org.freedesktop.DBus"
              " /org/freedesktop/DBus org.freedesktop.DBus.StartServiceByName"
              " string:ca.desrt.dconf uint32:0 2>&1");

  bool sawBus = false, sawService = false;
  for (pid_t pid : ProcessesWith(mark_)) {
    const std::string command = CommandLine(pid);
    sawBus = sawBus || command.find("dbus-daemon") != std::string::npos;
    sawService = sawService || command.find("dconf-service") != std::string::npos;
    EXPECT_EQ(SignalMask(pid, "SigBlk") & kStopSignals, 0u) << "blocked in " << command;
  }
  EXPECT_TRUE(sawBus) << "no bus was started";
  EXPECT_TRUE(sawService) << started;
}

INSTANTIATE_TEST_SUITE_P(AccessibilityBridge, AutolaunchedBusTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace shell_test
