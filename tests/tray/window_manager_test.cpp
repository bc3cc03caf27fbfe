// The real program under a window manager, with and without a panel that holds its tray icon:
// without one, hiding the window would leave no way back to it, so it is minimised instead.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/private_bus.h"
#include "support/test_watcher.h"
#include "tests/shell/display/program.h"

namespace {

using shell_test::Child;
using shell_test::TempDir;
using shell_test::WaitUntil;
using tray_test::TestWatcher;
using namespace std::chrono_literals;

// The ICCCM state that the window manager gives the window: "Normal", "Iconic", or "" once the
// window is withdrawn (hidden).
std::string WmState(unsigned long window) {
  const std::string text = shell_test::WindowProperty(window, "WM_STATE");
  const std::string key = "window state: ";
  const auto at = text.find(key);
  if (at == std::string::npos) return "";
  const auto end = text.find('\n', at);
  return text.substr(at + key.size(), end - at - key.size());
}

class TrayWindowManagerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    openbox_ = new shell_test::WindowManager;
    ASSERT_TRUE(openbox_->failure().empty()) << openbox_->failure();
  }
  static void TearDownTestSuite() {
    delete openbox_;
    openbox_ = nullptr;
  }

  // Starts the program without any watcher on its bus and waits for its painted window.
  void SetUp() override {
    program_ =
        shell_test::StartProgram(profile_.path(), {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}});
    window_ = shell_test::WaitForPaintedWindow(*program_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WmState(window_) == "Normal"; })) << WmState(window_);
  }

  bool waitForState(const std::string& state) {
    return WaitUntil([&] { return WmState(window_) == state; });
  }

  // What a task bar or window list does when the user picks the window: _NET_ACTIVE_WINDOW.
  void pickFromTaskBar() { shell_test::Xdotool("windowactivate " + std::to_string(window_)); }

  // Waits until a panel holds the icon and the program has taken its answer: the item answers
  // only after that.
  void waitUntilHeldBy(TestWatcher& watcher) {
    ASSERT_TRUE(watcher.waitForItems(1, 10s)) << program_->stderrText();
    g_autoptr(GVariant) status = watcher.property(watcher.items()[0], "/StatusNotifierItem",
                                                  "org.kde.StatusNotifierItem", "Status", nullptr);
    ASSERT_NE(status, nullptr);
  }

  void activateTrayItem(TestWatcher& watcher) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        watcher.call(watcher.items()[0], "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                     "Activate", g_variant_new("(ii)", 5, 5), &error);
    ASSERT_NE(reply, nullptr) << error->message;
  }

  static inline shell_test::WindowManager* openbox_ = nullptr;
  tray_test::PrivateBus bus_;
  TempDir profile_;
  std::unique_ptr<Child> program_;
  unsigned long window_ = 0;
};

TEST_F(TrayWindowManagerTest, WithoutAPanelCloseAndHideButtonMinimiseAndTheTaskBarBringsItBack) {
  for (const char* how : {"close request", "hide button"}) {
    if (std::string(how) == "close request") {
      shell_test::SendCloseRequest(window_);
    } else {
      shell_test::ClickHideButton(window_);
    }
    EXPECT_TRUE(waitForState("Iconic")) << how << ": " << WmState(window_);
    EXPECT_TRUE(program_->running());

    pickFromTaskBar();
    EXPECT_TRUE(waitForState("Normal")) << how << ": " << WmState(window_);
    EXPECT_TRUE(WaitUntil([&] { return shell_test::WindowGeometry(window_).viewable; })) << how;
  }
}

TEST_F(TrayWindowManagerTest, OnceAPanelHoldsTheIconACloseRequestHidesTheWindowAgain) {
  shell_test::SendCloseRequest(window_);
  ASSERT_TRUE(waitForState("Iconic")) << WmState(window_);

  // The panel starts after the program; the icon then brings the minimised window back.
  TestWatcher watcher(bus_.address());
  ASSERT_TRUE(watcher.waitForItems(1, 10s)) << program_->stderrText();
  activateTrayItem(watcher);
  ASSERT_TRUE(waitForState("Normal")) << WmState(window_);

  shell_test::SendCloseRequest(window_);
  EXPECT_TRUE(waitForState("")) << WmState(window_);
  EXPECT_FALSE(shell_test::WindowGeometry(window_).viewable);
  EXPECT_TRUE(program_->running());

  activateTrayItem(watcher);
  EXPECT_TRUE(waitForState("Normal")) << WmState(window_);
}

TEST_F(TrayWindowManagerTest, APanelGoneForGoodBringsTheHiddenWindowToTheTaskBar) {
  {
    TestWatcher watcher(bus_.address());
    waitUntilHeldBy(watcher);
    shell_test::SendCloseRequest(window_);
    ASSERT_TRUE(waitForState("")) << WmState(window_);
  }

  // The panel has gone and does not come back: the window waits in the task bar instead.
  EXPECT_TRUE(waitForState("Iconic")) << WmState(window_);
  pickFromTaskBar();
  EXPECT_TRUE(waitForState("Normal")) << WmState(window_);
}

TEST_F(TrayWindowManagerTest, TheGracePeriodStartsAgainWithEachLossOfThePanel) {
  using Clock = std::chrono::steady_clock;
  auto watcher = std::make_unique<TestWatcher>(bus_.address());
  waitUntilHeldBy(*watcher);
  shell_test::SendCloseRequest(window_);
  ASSERT_TRUE(waitForState("")) << WmState(window_);

  // Gone for 0.3 s, back, and gone again 2.2 s after the first loss: never gone for 3 s yet.
  watcher.reset();
  const auto firstLoss = Clock::now();
  std::this_thread::sleep_until(firstLoss + 300ms);
  watcher = std::make_unique<TestWatcher>(bus_.address());
  waitUntilHeldBy(*watcher);
  ASSERT_LT(Clock::now() - firstLoss, 2200ms) << "the panel took too long to come back";
  std::this_thread::sleep_until(firstLoss + 2200ms);
  watcher.reset();
  const auto lastLoss = Clock::now();

  std::this_thread::sleep_until(firstLoss + 3200ms);
  EXPECT_EQ(WmState(window_), "") << "brought out before the panel had been gone for 3 s";
  ASSERT_TRUE(waitForState("Iconic")) << WmState(window_);
  const auto gone = Clock::now() - lastLoss;
  EXPECT_GT(gone, 2800ms);
  EXPECT_LT(gone, 4500ms);
}

}  // namespace
