/*
 * Decodes the embedded tray picture with platform::DecodePng, which returns std::nullopt on
 * success. The tests check the picture's 128×128 size and a few pixels, and that input which is
 * not a complete PNG yields a non-empty error text.
 */
#include <gtest/gtest.h>

#include "app/tray_picture.h"
#include "platform/tray.h"

namespace {

struct Pixel {
  std::uint8_t r, g, b, a;
};

Pixel At(const platform::TrayImage& image, int x, int y) {
  // Pixels are stored row by row with four RGBA bytes each. For example, (30, 64) in a 128-wide
  // image starts at (64·128 + 30)·4 = 32888. The cast to size_t is done before multiplying.
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TrayPictureTest, IsA128SquareCalculatorOnDarkGreyWithSoftEdges) {
  platform::TrayImage image;
  ASSERT_EQ(platform::DecodePng(app::kTrayPicturePng, app::kTrayPicturePngSize, &image),
            std::nullopt);
  ASSERT_EQ(image.width, 128);
  ASSERT_EQ(image.height, 128);

  EXPECT_EQ(At(image, 0, 0).a, 0);  // outside the rounded square
  // Counts partly transparent pixels along rows 0 and 2 and columns 0 and 2. Any such pixel shows
  // the edges are blended rather than hard.
  int partial = 0;
  for (int i = 0; i < 128; ++i) {
    for (const Pixel& p : {At(image, i, 2), At(image, 2, i), At(image, 0, i), At(image, i, 0)}) {
      if (p.a > 0 && p.a < 255) ++partial;
    }
  }
  EXPECT_GT(partial, 0);

  // x = 12 lies inside the rounded square but left of the drawing, and x = 30 lies on the
  // drawing's left edge.
  const Pixel background = At(image, 12, 64);
  EXPECT_EQ(background.a, 255);
  EXPECT_LT(background.r, 90);
  const Pixel outline = At(image, 30, 64);  // the calculator's left side
  EXPECT_EQ(outline.a, 255);
  EXPECT_GT(outline.r, 180);
  EXPECT_NEAR(outline.r, outline.b, 10);  // grey, not a colour
}

TEST(DecodePngTest, RefusesWhatIsNotAWholePng) {
  // sizeof includes the terminating NUL, so the whole array is passed.
  const unsigned char garbage[] = "definitely not a picture";
  platform::TrayImage image;
  auto err = platform::DecodePng(garbage, sizeof garbage, &image);
  ASSERT_TRUE(err.has_value());
  EXPECT_FALSE(err->empty());

  // The first half of a valid PNG must also be refused with a message, not decoded partly.
  err = platform::DecodePng(app::kTrayPicturePng, app::kTrayPicturePngSize / 2, &image);
  ASSERT_TRUE(err.has_value());
  EXPECT_FALSE(err->empty());
}

}  // namespace
