/*
 * Compares engine versions field by field and builds the too-old message from the minimum.
 */
#include "platform/common/runtime_version.h"

#include <tuple>

namespace platform {

bool IsOlder(const RuntimeVersion& a, const RuntimeVersion& b) {
  // Lexicographic: 2.39.9 is older than 2.40.0, and an equal version is not older.
  return std::tie(a.major, a.minor, a.micro) < std::tie(b.major, b.minor, b.micro);
}

std::string ToString(const RuntimeVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.micro);
}

std::optional<std::string> MissingRequirementsText(const RuntimeVersion& installed,
                                                   const RuntimeVersion& minimum) {
  if (!IsOlder(installed, minimum)) return std::nullopt;
  return "This application requires the WebKitGTK runtime. Press OK to open the download page. "
         "Minimum version required: " +
         ToString(minimum);
}

}  // namespace platform
