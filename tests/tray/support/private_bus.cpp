/*
 * Starts a session dbus-daemon that forks into the background and prints its address and pid, one
 * per line. Both are kept. The daemon is terminated on destruction, and pause and resume stop and
 * continue it by signal.
 */
#include "support/private_bus.h"

#include <signal.h>

#include <cstdio>
#include <stdexcept>

namespace tray_test {

PrivateBus::PrivateBus() {
  FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!out) throw std::runtime_error("cannot start dbus-daemon");
  char address[1024] = {};
  char pid[64] = {};
  const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
  const int status = pclose(out);
  // Both lines must be read and the launching shell must exit with 0. Otherwise construction
  // throws.
  if (!read || status != 0) throw std::runtime_error("dbus-daemon did not start");
  address_ = address;
  // fgets keeps the line end, and it must not be part of the address.
  while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) {
    address_.pop_back();
  }
  pid_ = static_cast<pid_t>(std::stol(pid));
}

PrivateBus::~PrivateBus() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // SIGCONT follows SIGTERM so that a paused daemon also wakes and acts on the termination.
  kill(pid_, SIGCONT);
}

void PrivateBus::pause() { kill(pid_, SIGSTOP); }
void PrivateBus::resume() { kill(pid_, SIGCONT); }

}  // namespace tray_test
