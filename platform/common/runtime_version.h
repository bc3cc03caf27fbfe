// The web engine's run-time version and what the shell does when it is too old.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct RuntimeVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
};

// The oldest WebKitGTK whose API the shell uses.
inline constexpr RuntimeVersion kMinimumRuntime{2, 40, 0};

inline constexpr const char* kMissingRequirementsTitle = "Missing Requirements";
inline constexpr const char* kRuntimeInstallFailed =
    "The runtime failed to install correctly. Please try again.";
inline constexpr const char* kRuntimeDownloadPage = "https://webkitgtk.org/";

bool IsOlder(const RuntimeVersion& a, const RuntimeVersion& b);
std::string ToString(const RuntimeVersion& version);

// The "Missing Requirements" text when installed is older than minimum, otherwise nothing.
std::optional<std::string> MissingRequirementsText(const RuntimeVersion& installed,
                                                   const RuntimeVersion& minimum = kMinimumRuntime);

}  // namespace platform
