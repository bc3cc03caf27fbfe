#include "platform/linux/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/linux/main_thread.h"
#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

// How long a first signal may wait for its quit to begin on the main loop before that signal's
// default action ends the process. A quit that has begun runs to its end: its waits are bounded.
constexpr int kQuitDeadlineMs = 3000;

// Written into the wake-up pipe by the main thread once it runs the quit; no signal has this
// number.
constexpr unsigned char kQuitBegun = 0xff;

// Written by the handler, read by the taking thread. Set once, before the handler is installed.
int wakeFd = -1;

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void OnStopSignal(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  // A full pipe already holds wake-ups enough.
  if (write(wakeFd, &byte, 1) < 0) {
  }
  errno = saved;
}

// The next byte of the pipe: a signal taken or kQuitBegun; 0 when none came within timeoutMs (-1:
// no limit), -1 on failure.
int NextSignal(int readFd, int timeoutMs) {
  pollfd ready{readFd, POLLIN, 0};
  for (;;) {
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;  // a signal, whose byte the next poll finds
    if (polled <= 0) return polled;
    unsigned char byte = 0;
    const ssize_t n = read(readFd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? byte : -1;
  }
}

// Async-signal-safe.
void RestoreDefaultAction(int sig) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
}

[[noreturn]] void TakeDefaultAction(int sig) {
  RestoreDefaultAction(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  std::_Exit(128 + sig);  // not reached: the default action of each stop signal ends the process
}

}  // namespace

// Read and written on the main thread only.
struct StopSignals::Action {
  std::function<void()> run;
};

StopSignals::StopSignals() : action_(new Action()) {
  int fds[2];
  // A full pipe already holds wake-ups enough: the handler must never wait on it.
  if (pipe2(fds, O_CLOEXEC) != 0 || fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) {
    ShellLog("desktop shell: cannot watch for stop signals");
    std::fflush(stderr);
    std::_Exit(1);
  }
  wakeFd = fds[1];

  struct sigaction handling {};
  handling.sa_handler = OnStopSignal;
  handling.sa_flags = SA_RESTART;
  sigemptyset(&handling.sa_mask);
  const sigset_t set = StopSet();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &handling, nullptr);

  std::thread([action = action_, readFd = fds[0], set] {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    const int first = NextSignal(readFd, -1);
    if (first <= 0) return;
    std::fputs("\nCtrl+C detected. Shutting down...\n", stderr);
    RunOnMainThread([action] {
      if (!action->run) return;  // nothing to quit yet: the deadline stands
      const unsigned char begun = kQuitBegun;
      if (write(wakeFd, &begun, 1) < 0) {
        // Full: the taking thread has more to read than this.
      }
      action->run();
    });
    int second = NextSignal(readFd, kQuitDeadlineMs);
    if (second == kQuitBegun) second = NextSignal(readFd, -1);
    TakeDefaultAction(second > 0 ? second : first);
  }).detach();
}

void StopSignals::blockForHelpers() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignals::onStop(std::function<void()> action) { action_->run = std::move(action); }

void UnblockStopSignalsInThisThread() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignalsUnblocked::StopSignalsUnblocked() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, &previous_);
}

StopSignalsUnblocked::~StopSignalsUnblocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void UnblockStopSignalsInChild(void*) {
  // Until exec replaces it, our handler would take a signal for the parent and write into its
  // pipe.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) RestoreDefaultAction(sig);
  const sigset_t set = StopSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform::linux_shell
