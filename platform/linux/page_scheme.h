#pragma once

#include <webkit2/webkit2.h>

#include "platform/linux/shell_state.h"

namespace platform::linux_shell {

// The page's pseudo origin: a custom scheme with one fixed host, the same on every start.
inline constexpr const char* kPageScheme = "quoravel";
inline constexpr const char* kPageHost = "app";
inline constexpr const char* kPageStartUri = "quoravel://app/";

// Registers the scheme on context as secure and CORS-enabled and answers it from state->pages.
void RegisterPageScheme(WebKitWebContext* context, ShellState* state);

}  // namespace platform::linux_shell
