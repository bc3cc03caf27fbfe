// The tray's picture, a 128 x 128 RGBA PNG compiled into the executable.
#pragma once

#include <cstddef>

namespace app {

extern const unsigned char kTrayPicturePng[];
extern const std::size_t kTrayPicturePngSize;

}  // namespace app
