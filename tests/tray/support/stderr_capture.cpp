/*
 * Redirects file descriptor 2 to an unlinked temporary file for the object's lifetime. text()
 * rereads that file from the start without moving the shared file offset.
 */
#include "support/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tray_test {

StderrCapture::StderrCapture() {
  char path[] = "/tmp/tray-stderr-XXXXXX";
  file_ = mkstemp(path);
  if (file_ < 0) throw std::runtime_error("mkstemp failed");
  // Unlinking at once leaves no file behind; the data lives as long as file_ is open.
  unlink(path);
  // Flushing first makes output buffered before the capture go to the old stream, not into the
  // file.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  dup2(file_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  close(file_);
}

std::string StderrCapture::text() const {
  std::fflush(stderr);
  std::string out;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread leaves the file offset alone, so later writes to stderr still append after what was
    // read.
    const ssize_t n = pread(file_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return out;
}

}  // namespace tray_test
