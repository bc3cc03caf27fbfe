// Moving and resizing the frameless window by the page, under a real window manager.
#include <gtest/gtest.h>

#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

class WindowManagerTest : public testing::Test {
 protected:
  // One window manager runs for the whole suite and is deleted after its last test. A failure to
  // start it is reported through failure() before any test runs.
  static void SetUpTestSuite() {
    openbox_ = new WindowManager;
    ASSERT_TRUE(openbox_->failure().empty()) << openbox_->failure();
  }
  static void TearDownTestSuite() {
    delete openbox_;
    openbox_ = nullptr;
  }

  // Every test starts the program afresh with an empty profile. The window must be shown and
  // painted before the test's drag begins.
  void SetUp() override {
    program_ = StartProgram(profile_.path());
    window_ = WaitForPaintedWindow(*program_);
    ASSERT_NE(window_, 0u);
  }

  // Presses the primary button at (x, y) of the window, moves by (dx, dy) in steps, releases.
  void dragFrom(int x, int y, int dx, int dy) {
    // x and y are relative to the window's top left corner and are turned into screen coordinates
    // once, before the press.
    Geometry g = WindowGeometry(window_);
    int startX = g.x + x, startY = g.y + y;
    Xdotool("mousemove " + std::to_string(startX) + " " + std::to_string(startY) +
            " sleep 0.1 mousedown 1 sleep 0.1");
    // Integer division puts the final step exactly on dx, dy. For dx = -90 the pointer passes -9,
    // -18 and so on up to -90.
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
      Xdotool("mousemove " + std::to_string(startX + dx * i / kSteps) + " " +
              std::to_string(startY + dy * i / kSteps) + " sleep 0.03");
    }
    Xdotool("mouseup 1");
  }

  static inline WindowManager* openbox_ = nullptr;
  TempDir profile_;
  std::unique_ptr<Child> program_;
  unsigned long window_ = 0;
};

TEST_F(WindowManagerTest, DragOnTheTitleBarMovesTheWindow) {
  Geometry before = WindowGeometry(window_);
  // The press lands at the middle of the title bar, so the whole 90 px left and 70 px up move must
  // be applied to the window.
  dragFrom(before.width / 2, kTitleBarHeight / 2, -90, -70);
  EXPECT_TRUE(WaitUntil([&] {
    Geometry now = WindowGeometry(window_);
    return now.x == before.x - 90 && now.y == before.y - 70;
  })) << "window at "
      << WindowGeometry(window_).x << "," << WindowGeometry(window_).y;
  Geometry after = WindowGeometry(window_);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
}

TEST_F(WindowManagerTest, DragBelowTheTitleBarMovesNothing) {
  Geometry before = WindowGeometry(window_);
  // The same drag in the middle of the page must leave the position unchanged. The 0.3 s pause
  // gives a move time to happen before it is checked.
  dragFrom(before.width / 2, before.height / 2, -90, -70);
  Xdotool("sleep 0.3");
  Geometry after = WindowGeometry(window_);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST_F(WindowManagerTest, PressOnTheEdgeResizesTheWindow) {
  Geometry before = WindowGeometry(window_);
  // Starts 2 px inside the bottom right corner, within the resize band, so the window should grow
  // by exactly the drag while keeping its x.
  dragFrom(before.width - 2, before.height - 2, 60, 40);
  EXPECT_TRUE(WaitUntil([&] {
    Geometry now = WindowGeometry(window_);
    return now.width == before.width + 60 && now.height == before.height + 40;
  })) << "size "
      << WindowGeometry(window_).width << "x" << WindowGeometry(window_).height;
  EXPECT_EQ(WindowGeometry(window_).x, before.x);
}

TEST_F(WindowManagerTest, PressOnTheHideButtonsOuterEdgeResizesInsteadOfHiding) {
  Geometry before = WindowGeometry(window_);
  // This point is in the title bar row and inside the hide button, but only 2 px from the right
  // edge. The resize band must win there: the window grows by 50 px and stays shown instead of
  // hiding.
  dragFrom(before.width - 2, kTitleBarHeight / 2, 50, 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowGeometry(window_).width == before.width + 50; }))
      << "width " << WindowGeometry(window_).width;
  EXPECT_TRUE(WindowGeometry(window_).viewable);
}

TEST_F(WindowManagerTest, ResizeStopsAtTheMinimumSize) {
  Geometry before = WindowGeometry(window_);
  // The test expects the width to stop at exactly 1000 and, next, the height at exactly 680,
  // however far the edges are pulled inward.
  dragFrom(2, 300, 200, 0);  // the left edge, pulled far inwards
  EXPECT_TRUE(WaitUntil([&] { return WindowGeometry(window_).width == 1000; }))
      << "width " << WindowGeometry(window_).width;
  dragFrom(500, 2, 0, 200);  // the top edge, over the title bar
  EXPECT_TRUE(WaitUntil([&] { return WindowGeometry(window_).height == 680; }))
      << "height " << WindowGeometry(window_).height;
  Geometry after = WindowGeometry(window_);
  // A resize from the left edge must move x by exactly what the width loses, so the right edge
  // stays where it was.
  EXPECT_EQ(after.x + after.width, before.x + before.width) << "the right edge moved";
}

}  // namespace
}  // namespace shell_test
