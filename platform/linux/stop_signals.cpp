#include "platform/linux/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/linux/main_thread.h"
#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

// Written by the handler, read by the waiting thread. Set once, before the handler is installed.
int wakeFd = -1;

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  if (write(wakeFd, &byte, 1) < 0) {
  }
  errno = saved;
}

}  // namespace

// Read and written on the main thread only.
struct StopSignals::Action {
  std::function<void()> run;
};

StopSignals::StopSignals() : action_(new Action()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ShellLog("desktop shell: cannot watch for stop signals");
    std::fflush(stderr);
    std::_Exit(1);
  }
  wakeFd = fds[1];

  // Blocked here, and so in the threads and processes started from here on. A thread that a
  // library started earlier may still take a signal: the handler only passes it on.
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  struct sigaction handling {};
  handling.sa_handler = OnStopSignal;
  handling.sa_flags = SA_RESTART;
  sigemptyset(&handling.sa_mask);
  sigaction(SIGINT, &handling, nullptr);
  sigaction(SIGTERM, &handling, nullptr);

  std::thread([action = action_, readFd = fds[0], set] {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    char byte = 0;
    for (;;) {
      const ssize_t n = read(readFd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      RunOnMainThread([action] {
        std::fputs("\nCtrl+C detected. Shutting down...\n", stderr);
        if (action->run) action->run();
      });
    }
  }).detach();
}

void StopSignals::onStop(std::function<void()> action) { action_->run = std::move(action); }

void UnblockStopSignalsInChild(void*) {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform::linux_shell
