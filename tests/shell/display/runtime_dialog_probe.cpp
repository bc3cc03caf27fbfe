// Runs the shell's runtime check as if an older WebKitGTK were installed, and prints its result.
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/linux/runtime_check.h"

int main() {
  // As the shell does: stop signals are taken before any thread exists.
  platform::linux_shell::StopSignals stops;
  if (!gtk_init_check(nullptr, nullptr)) return 2;
  std::string result = platform::linux_shell::CheckRuntime({2, 38, 0}, stops);
  std::printf("%s\n", result.c_str());
  return 0;
}
