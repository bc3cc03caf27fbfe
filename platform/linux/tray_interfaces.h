// The D-Bus interface descriptions of the tray, compiled in from their XML files.
#pragma once

#include <cstddef>

namespace platform::linux_tray {

// Both texts end in a NUL byte that the sizes leave out.
extern const unsigned char kItemXml[];
extern const std::size_t kItemXmlSize;
extern const unsigned char kMenuXml[];
extern const std::size_t kMenuXmlSize;

}  // namespace platform::linux_tray
