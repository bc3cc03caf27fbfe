// Sends the standard error stream to a temporary file while in scope.
#pragma once

#include <string>

namespace tray_test {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string text() const;

 private:
  int saved_;
  int file_;
};

}  // namespace tray_test
