/*
 * Checks a link's scheme against http and https without regard to case.
 */
#include "platform/common/external_link.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool OpensInBrowser(std::string_view uri) {
  auto startsWith = [uri](std::string_view prefix) {
    return uri.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), uri.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace platform
