// A weston compositor of the test's own on its headless backend, with the test control module
// loaded, so that a test can click, ask a window to close and take screenshots.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/shell/display/desktop_harness.h"

namespace wayland_test {

class Weston {
 public:
  Weston();  // throws when the compositor does not come up
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // What a client needs to connect to this compositor and to no X server.
  std::map<std::string, std::string> clientEnvironment() const;
  // A line for the control module; its answer without the line feed ("ok" or "error: ...").
  std::string request(const std::string& line) const;
  // The whole output, through the compositor's screenshot tool.
  shell_test::Screenshot screenshot() const;
  std::string log() const;

 private:
  shell_test::TempDir runtime_;
  std::string control_;
  std::unique_ptr<shell_test::Child> compositor_;
};

// Where the program's window is on the screenshot: the top left of its title bar and its size,
// found by the title bar's colour, since the compositor, not the program, places the window.
std::optional<shell_test::Geometry> FindPage(const shell_test::Screenshot& shot);

}  // namespace wayland_test
