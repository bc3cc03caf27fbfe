// What the main window shows from the moment it is mapped, on a bare X server whose desktop has a
// colour of its own: never the desktop behind it.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

constexpr Rgb kDesktop{0xff, 0x00, 0xff};

class FirstPaintTest : public testing::Test {
 protected:
  TempDir profile_;
  ScreenWatch screen_;
};

TEST_F(FirstPaintTest, MappedWindowNeverShowsTheDesktopBehindIt) {
  screen_.setDesktopColour(kDesktop);
  auto program = StartProgram(profile_.path());
  auto [screenWidth, screenHeight] = ScreenSize();
  int left = screenWidth / 2 - 1024 / 2, top = screenHeight / 2 - 728 / 2;

  bool mapped = false, painted = false;
  int desktopSeen = 0;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!painted && std::chrono::steady_clock::now() < deadline) {
    if (!mapped) mapped = screen_.sawMainWindowMapped();
    // A stretch of the title bar clear of caption and button, and an empty stretch of the page.
    Rgb title = screen_.pixel(left + 512, top + 20);
    Rgb page = screen_.pixel(left + 1000, top + 700);
    if (mapped && (title == kDesktop || page == kDesktop)) ++desktopSeen;
    painted = mapped && title == kTitleBar && page == kPageBackground;
  }
  ASSERT_TRUE(painted) << "the page was not painted; stderr: " << program->stderrText();
  EXPECT_EQ(desktopSeen, 0) << "the desktop showed through the mapped window";
}

}  // namespace
}  // namespace shell_test
