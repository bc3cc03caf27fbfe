// Takes the stop signals as the shell does, then plays one way a run can meet them, given as the
// only argument. Each way sends itself the signal, so no outside timing is involved; the exit
// status tells the test how the process ended.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/stop_signals.h"

namespace {

using platform::linux_shell::StopSignals;

constexpr int kQuitTakesSeconds = 4;  // longer than the shell lets a quit take to begin

[[noreturn]] void RunMainLoop() {
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string way = argc > 1 ? argv[1] : "";
  StopSignals stops;

  if (way == "slow-quit") {
    // The quit begins on the main loop at once and takes its time.
    stops.onStop([] {
      sleep(kQuitTakesSeconds);
      std::_Exit(0);
    });
    kill(getpid(), SIGTERM);
    RunMainLoop();
  }
  if (way == "second-signal-during-quit") {
    stops.onStop([] {
      kill(getpid(), SIGINT);
      sleep(kQuitTakesSeconds);
      std::_Exit(0);
    });
    kill(getpid(), SIGTERM);
    RunMainLoop();
  }
  if (way == "no-main-loop") {
    // A start that hangs before its main loop runs.
    stops.onStop([] { std::_Exit(0); });
    kill(getpid(), SIGTERM);
    sleep(2 * kQuitTakesSeconds);
    std::_Exit(0);
  }
  if (way == "child-before-exec") {
    // A child between fork and exec, as the shell starts a browser: its signal is its own.
    stops.blockForHelpers();
    const pid_t child = fork();
    if (child == 0) {
      platform::linux_shell::UnblockStopSignalsInChild(nullptr);
      raise(SIGINT);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Time for the taking thread to report a signal that reached it.
    sleep(1);
    std::printf("child %s\n",
                WIFSIGNALED(status) && WTERMSIG(status) == SIGINT ? "ended by SIGINT" : "lived on");
    std::fflush(stdout);
    std::_Exit(0);
  }
  std::fprintf(stderr, "stop_signals_probe: unknown way %s\n", way.c_str());
  return 2;
}
