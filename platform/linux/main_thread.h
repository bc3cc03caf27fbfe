#pragma once

#include <functional>

namespace platform::linux_shell {

// The one way work reaches the main thread: an idle source on the default main context, which
// only the main loop dispatches. g_main_context_invoke is not used because, while the main loop is
// not running (start-up, shut-down), it runs the function on the calling thread.
void RunOnMainThread(std::function<void()> work);

}  // namespace platform::linux_shell
