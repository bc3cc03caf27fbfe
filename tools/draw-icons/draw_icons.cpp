// Draws the tray picture and the application icons: a light grey outline of a pocket calculator
// (a display above a 3 by 3 grid of keys) on a dark grey rounded square.
//
// Usage: draw-icons <repository root>
#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Draws one calculator icon at a requested pixel size and saves it as a PNG file. Draw lays the
// picture out on a 128-unit grid that is scaled to the size. DrawTo gives Draw a fresh ARGB32
// surface, then WritePng turns its premultiplied pixels into straight RGBA and writes them through
// libpng. main writes the tray picture at 128 pixels and six icon sizes under the given root, and
// exits with 1 if any file failed. RoundedRect only adds a closed path of four quarter arcs, and
// each caller then fills or strokes it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Everything is laid out on a 128-unit grid and scaled to the picture's size.
void Draw(cairo_t* cr, int size) {
  // For example, size 16 gives s = 0.125, so the 128-unit grid maps onto 16 pixels.
  const double s = size / 128.0;
  cairo_scale(cr, s, s);

  RoundedRect(cr, 2, 2, 124, 124, 24);
  cairo_set_source_rgb(cr, 0.20, 0.22, 0.24);
  cairo_fill(cr);

  // Thin strokes vanish at small sizes, so they never get thinner than about one pixel.
  const double stroke = std::fmax(5.0, 1.2 / s);
  cairo_set_source_rgb(cr, 0.86, 0.87, 0.88);
  // At size 16, 1.2 / 0.125 = 9.6 units, which is about 1.2 pixels. At size 256 the floor of 5
  // units wins and gives a 10-pixel line.
  cairo_set_line_width(cr, stroke);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  RoundedRect(cr, 30, 16, 68, 96, 10);
  cairo_stroke(cr);
  RoundedRect(cr, 40, 26, 48, 20, 4);
  cairo_stroke(cr);

  // The columns start at 40, 58 and 76 and end at 88, which lines up with the display's right edge
  // (40 + 48). The rows end at 104, inside the body's bottom edge at 112.
  const double keySize = 12, gap = 6, left = 40, top = 56;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      RoundedRect(cr, left + col * (keySize + gap), top + row * (keySize + gap), keySize, keySize,
                  2.5);
      // At 32 pixels a key is only 3 pixels wide (12 × 0.25), so an outline would cover it anyway
      // and filling keeps it clear.
      if (size < 48) {
        cairo_fill(cr);
      } else {
        cairo_stroke(cr);
      }
    }
  }
}

bool WritePng(const std::string& path, cairo_surface_t* surface, int size) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);

  // Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    // The stride may be larger than size × 4, so each row is found through the stride.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Rounds to the nearest value, for example c = 64 and a = 128 gives (16320 + 64) / 128 =
      // 128. Fully transparent pixels become 0, which avoids dividing by zero.
      auto unpremultiply = [a](unsigned c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out[0] = static_cast<std::uint8_t>(unpremultiply((p >> 16) & 0xff));
      out[1] = static_cast<std::uint8_t>(unpremultiply((p >> 8) & 0xff));
      out[2] = static_cast<std::uint8_t>(unpremultiply(p & 0xff));
      out[3] = static_cast<std::uint8_t>(a);
    }
  }

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error after this point, so the write struct and the file are
  // released before returning.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "%s: cannot write PNG\n", path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);  // 96 DPI
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The result of fclose is checked so that a failed final flush still counts as a failure.
  return std::fclose(file) == 0;
}

bool DrawTo(const std::string& path, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  Draw(cr, size);
  cairo_destroy(cr);
  const bool ok = WritePng(path, surface, size);
  cairo_surface_destroy(surface);
  if (ok) std::printf("%s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  bool ok = DrawTo(root + "/app/tray.png", 128);
  for (int size : {256, 128, 64, 48, 32, 16}) {
    // The call comes before && ok, so every size is still drawn after an earlier failure.
    ok = DrawTo(root + "/resources/icons/quoravel-" + std::to_string(size) + ".png", size) && ok;
  }
  return ok ? 0 : 1;
}
