// Interrupt, termination and hang-up signals, handed to the main thread by a thread of their own.
//
// From the moment the shell starts the web engine, they are blocked on the main thread, which
// starts the engine's helper processes; those inherit the blocked mask (a handler is not inherited
// across exec). So a signal sent to the whole process group, as a terminal's Ctrl+C, a closed
// terminal or a logout sends it, leaves the helpers alive long enough to write local storage while
// the program quits the ordinary way; they end when the program's connection to them closes.
// Nothing else of ours keeps the block: the shell's own threads drop it, the session bus is joined
// before it (a bus that the program autolaunches hands its mask to all it starts), and programs
// that the shell opens get the signals unblocked again.
//
// A stop signal always ends the program: a second one, or a first whose quit has not begun on the
// main loop within a few seconds (a start stuck on a bus or a display that never answers), takes
// the signal's default action. A quit that has begun runs to its end.
#pragma once

#include <signal.h>

#include <functional>

namespace platform::linux_shell {

class StopSignals {
 public:
  // Takes SIGINT, SIGTERM and SIGHUP from now on and starts the thread that handles them. Call on
  // the main thread, first.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Main thread, before the web engine starts its helpers: blocks the signals there for good.
  void blockForHelpers();

  // Main thread: what each signal does, after the interrupt line, from now on; empty for nothing.
  void onStop(std::function<void()> action);

 private:
  struct Action;
  Action* action_;  // shared with the taking thread, which never ends
};

// First thing in a thread that the main thread starts once it blocks the signals.
void UnblockStopSignalsInThisThread();

// While it lives, the calling thread has the signals unblocked, so that a process it starts does
// not inherit the block.
class StopSignalsUnblocked {
 public:
  StopSignalsUnblocked();
  ~StopSignalsUnblocked();
  StopSignalsUnblocked(const StopSignalsUnblocked&) = delete;
  StopSignalsUnblocked& operator=(const StopSignalsUnblocked&) = delete;

 private:
  sigset_t previous_;
};

// In a child process of ours between fork and exec, so that what we start (a browser) can be
// stopped by these signals as usual, and a signal before the exec is the child's own, not ours.
// Async-signal-safe.
void UnblockStopSignalsInChild(void* unused);

}  // namespace platform::linux_shell
