// libpng's own reader, since GdkPixbuf's PNG loader hands back a partial picture from truncated
// data without an error.
#include <png.h>

#include <utility>

#include "platform/tray.h"

namespace platform {

TrayError DecodePng(const unsigned char* data, std::size_t size, TrayImage* out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return std::string(png.message);
  png.format = PNG_FORMAT_RGBA;

  TrayImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::string(png.message);
  }
  *out = std::move(image);
  return std::nullopt;
}

}  // namespace platform
