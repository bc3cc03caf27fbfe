// The real program as a native Wayland client of weston's headless backend, with its tray on a
// private bus: what can differ from X11. The compositor, not the program, places the window, so
// the tests find it on the screenshot.
#include <gtest/gtest.h>

#include "support/private_bus.h"
#include "support/test_watcher.h"
#include "tests/shell/display/program.h"
#include "tests/wayland/weston.h"

namespace wayland_test {
namespace {

using namespace shell_test;

class WaylandTest : public testing::Test {
 protected:
  void SetUp() override {
    auto env = weston_.clientEnvironment();
    env["DBUS_SESSION_BUS_ADDRESS"] = bus_.address();
    program_ = StartProgram(profile_.path(), env);
  }

  // The window once it is shown with the page painted in it, or nothing.
  std::optional<Geometry> waitForPage() {
    std::optional<Geometry> page;
    bool painted = WaitUntil(
        [&] {
          Screenshot shot = weston_.screenshot();
          page = FindPage(shot);
          return page && PagePainted(shot, *page);
        },
        30s);
    EXPECT_TRUE(painted) << "no painted window; stderr: " << program_->stderrText();
    return painted ? page : std::nullopt;
  }

  bool waitForNoPage() {
    return WaitUntil([&] { return !FindPage(weston_.screenshot()); });
  }

  // The item answers only once the tray is complete; by then the shell knows that a panel holds
  // the icon, and hides the window rather than minimising it.
  void waitForHeldIcon() {
    ASSERT_TRUE(watcher_.waitForItems(1, 30s)) << program_->stderrText();
    g_autoptr(GVariant) status = watcher_.property(watcher_.items()[0], "/StatusNotifierItem",
                                                   "org.kde.StatusNotifierItem", "Status", nullptr);
    ASSERT_NE(status, nullptr);
  }

  // The tray's left click, as a panel sends it.
  void activateTrayItem() {
    ASSERT_TRUE(watcher_.waitForItems(1, 30s)) << program_->stderrText();
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        watcher_.call(watcher_.items()[0], "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                      "Activate", g_variant_new("(ii)", 5, 5), &error);
    ASSERT_NE(reply, nullptr) << error->message;
  }

  Weston weston_;
  tray_test::PrivateBus bus_;
  tray_test::TestWatcher watcher_{bus_.address()};
  TempDir profile_;
  std::unique_ptr<Child> program_;
};

TEST_F(WaylandTest, ShowsItsWindowWithThePageAndDarkNumberFields) {
  std::optional<Geometry> page = waitForPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->width, 1024);
  ASSERT_TRUE(WaitUntil([&] { return FormPainted(weston_.screenshot(), *page); }));
  EXPECT_LT(LightPixelsInForm(weston_.screenshot(), *page), 300);
}

TEST_F(WaylandTest, CloseRequestHidesTheWindowAndTheTrayShowsItAgain) {
  ASSERT_TRUE(waitForPage());
  waitForHeldIcon();

  // The compositor's close request goes to the window of the program's application id.
  EXPECT_EQ(weston_.request("close " QUORAVEL_APP_ID), "ok") << weston_.log();
  EXPECT_TRUE(waitForNoPage());
  EXPECT_TRUE(program_->running());

  activateTrayItem();
  EXPECT_TRUE(waitForPage());
}

TEST_F(WaylandTest, HideButtonHidesTheWindowAndTheTrayShowsItAgain) {
  std::optional<Geometry> page = waitForPage();
  ASSERT_TRUE(page);
  waitForHeldIcon();

  // The middle of the button, clear of the 6-pixel resize band.
  EXPECT_EQ(
      weston_.request("click " + std::to_string(page->x + page->width - kHideButtonWidth / 2) +
                      " " + std::to_string(page->y + kTitleBarHeight / 2)),
      "ok");
  EXPECT_TRUE(waitForNoPage());
  EXPECT_TRUE(program_->running());

  activateTrayItem();
  EXPECT_TRUE(waitForPage());
}

}  // namespace
}  // namespace wayland_test
