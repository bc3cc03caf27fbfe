// Interrupt and termination signals, handed to the main thread by a thread of their own.
//
// They stay blocked in the main thread and whatever it starts, and the web engine's helper
// processes inherit that blocked mask (a handler is not inherited across exec). So a signal sent to
// the whole process group, as a terminal's Ctrl+C or a logout sends it, leaves the helpers alive
// long enough to write local storage while the program quits the ordinary way; they end when the
// program's connection to them closes.
#pragma once

#include <functional>

namespace platform::linux_shell {

class StopSignals {
 public:
  // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread and process it starts
  // later, and starts the thread that takes them. Call on the main thread, first.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Main thread: what each signal does, after the interrupt line, from now on; empty for nothing.
  void onStop(std::function<void()> action);

 private:
  struct Action;
  Action* action_;  // shared with the taking thread, which never ends
};

// In a child process of ours between fork and exec, so that what we start (a browser) can be
// stopped by these signals as usual. Async-signal-safe.
void UnblockStopSignalsInChild(void* unused);

}  // namespace platform::linux_shell
