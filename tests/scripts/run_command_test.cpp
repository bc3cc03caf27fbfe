// The run command as a user runs it without a display: in a terminal, until Ctrl+C, a signal to
// the script alone or the terminal's hangup ends it. Each ends the program once and cleanly.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/display/desktop_harness.h"

extern char** environ;

namespace shell_test {
namespace {

constexpr char kRunning[] = "run: Quoravel is running; press Ctrl+C to end it";
constexpr char kShutdown[] = "Ctrl+C detected. Shutting down...";

// `bash scripts/run.sh` at the root, with a pseudo-terminal as its controlling terminal.
class TerminalRun {
 public:
  // env: variables to set (an empty value unsets the variable).
  explicit TerminalRun(const std::map<std::string, std::string>& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!env.contains(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : env) {
      if (!value.empty()) entries.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string bash = "/bin/bash", script = SOURCE_ROOT "/scripts/run.sh";
    char* argv[] = {bash.data(), script.data(), nullptr};

    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (chdir(SOURCE_ROOT) == 0) execve(argv[0], argv, envp.data());
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (!ended()) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  pid_t pid() const { return pid_; }
  // What the terminal has shown so far.
  const std::string& output() const { return output_; }

  // Reads the terminal until done() holds; false if the script ends or the time passes first.
  bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && !ended() && std::chrono::steady_clock::now() < deadline) read(100);
    return done();
  }
  bool readUntil(const std::string& text, std::chrono::milliseconds timeout) {
    return readUntil([&] { return output_.find(text) != std::string::npos; }, timeout);
  }

  // The script's exit status once it has ended within the timeout; -1000 - signal if killed.
  std::optional<int> waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended() && std::chrono::steady_clock::now() < deadline) read(100);
    // What it and its programs wrote before it ended.
    while (status_ && read(0)) {
    }
    return status_;
  }

  // Keys typed in the terminal, read by its line discipline: Ctrl+C signals the foreground group.
  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Closes the terminal, as closing its window does: the kernel hangs up its session leader.
  void hangUp() {
    close(master_);
    master_ = -1;
  }

 private:
  // Reads what the terminal has, waiting up to timeoutMs for it; false when it had nothing.
  bool read(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (master_ < 0 || poll(&ready, 1, timeoutMs) <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, n);
      return true;
    }
    // EIO: nothing holds the terminal open any longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }

  bool ended() {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    }
    return status_.has_value();
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  std::optional<int> status_;
};

enum class Stop { kCtrlC, kCtrlCWhileTheWindowOpens, kSigintToScript, kSigtermToScript, kHangUp };

struct Ending {
  const char* name;
  Stop stop;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class RunCommandTest : public testing::TestWithParam<Ending> {
 protected:
  // Whatever the run left behind, ended, whatever the test found, and gone before dir_ is: it
  // writes there.
  ~RunCommandTest() override {
    for (pid_t pid : ProcessesWith(mark_)) kill(pid, SIGKILL);
    WaitUntil([&] { return ProcessesWith(mark_).empty(); }, 5s);
  }

  std::string leftovers() const {
    std::string list;
    for (pid_t pid : ProcessesWith(mark_)) list += "\n  " + CommandLine(pid);
    return list;
  }

  TempDir dir_;
  // The run, and all it starts, have this folder as TMPDIR; the screenshot goes there too.
  const std::string mark_ = "TMPDIR=" + dir_.path();
};

TEST_P(RunCommandTest, OneStopEndsTheProgramOnceAndCleanly) {
  // No display and no session bus: the script starts its own Xvfb and dbus-daemon.
  TerminalRun run({{"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""},
                   {"DBUS_SESSION_BUS_ADDRESS", ""},
                   {"TMPDIR", dir_.path()},
                   {"XDG_CONFIG_HOME", dir_.path() + "/config"},
                   {"XDG_CACHE_HOME", dir_.path() + "/cache"},
                   {"XDG_DATA_HOME", dir_.path() + "/data"}});
  // The script installs and builds first; in the tree the test is built in, that is all in place.
  constexpr auto kStart = 300s;
  if (GetParam().stop == Stop::kCtrlCWhileTheWindowOpens) {
    // As soon as the program takes SIGINT, while the script waits for its window.
    ASSERT_TRUE(run.readUntil(
        [&] {
          for (pid_t pid : ProcessesWith(mark_)) {
            if (CommandLine(pid).rfind("build/quoravel ", 0) == 0) {
              return (SignalMask(pid, "SigCgt") & (1ull << (SIGINT - 1))) != 0;
            }
          }
          return false;
        },
        kStart))
        << run.output();
  } else {
    ASSERT_TRUE(run.readUntil(kRunning, kStart)) << run.output();
  }

  switch (GetParam().stop) {
    case Stop::kCtrlC:
    case Stop::kCtrlCWhileTheWindowOpens:
      run.type("\x03");
      break;
    case Stop::kSigintToScript:
      kill(run.pid(), SIGINT);
      break;
    case Stop::kSigtermToScript:
      kill(run.pid(), SIGTERM);
      break;
    case Stop::kHangUp:
      run.hangUp();
      break;
  }
  // The script passes the program's status on: 0 after its clean quit.
  EXPECT_EQ(run.waitExit(30s), 0) << run.output();
  // A closed terminal shows nothing more.
  if (GetParam().stop != Stop::kHangUp) {
    EXPECT_EQ(Occurrences(run.output(), kShutdown), 1u) << run.output();
  }
  // The program, its display and its bus have ended with the script.
  EXPECT_TRUE(WaitUntil([&] { return ProcessesWith(mark_).empty(); }, 10s))
      << "still running:" << leftovers();
}

INSTANTIATE_TEST_SUITE_P(Endings, RunCommandTest,
                         testing::Values(Ending{"CtrlCInTheTerminal", Stop::kCtrlC},
                                         Ending{"CtrlCWhileTheWindowOpens",
                                                Stop::kCtrlCWhileTheWindowOpens},
                                         Ending{"SigintToTheScript", Stop::kSigintToScript},
                                         Ending{"SigtermToTheScript", Stop::kSigtermToScript},
                                         Ending{"TerminalClosed", Stop::kHangUp}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell_test
