// A session bus of the test's own: a dbus-daemon started for it and ended with it.
#pragma once

#include <sys/types.h>

#include <string>

namespace tray_test {

class PrivateBus {
 public:
  PrivateBus();  // throws when the daemon cannot be started
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  // Stops the daemon (SIGSTOP), as a hung bus: connections stay open and nothing is answered.
  void pause();
  void resume();

 private:
  std::string address_;
  pid_t pid_ = 0;
};

}  // namespace tray_test
