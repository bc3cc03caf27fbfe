// The "Missing Requirements" dialog of a too-old runtime, with its two answers.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/shell/display/desktop_harness.h"

namespace shell_test {
namespace {

class RuntimeDialogTest : public testing::Test {
 protected:
  // Starts the probe with config and data folders pointed at the test's own folders, so browser_
  // observes any attempt to open a page. It then waits for the dialog and puts the pointer on it.
  std::unique_ptr<Child> startProbe() {
    auto probe = std::make_unique<Child>(
        std::vector<std::string>{RUNTIME_DIALOG_PROBE},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", config_.path()},
                                           {"XDG_DATA_HOME", data_.path()},
                                           {"XDG_DATA_DIRS", data_.path()},
                                           {"NO_AT_BRIDGE", "1"}});
    // A failed wait is only recorded, because ASSERT cannot return a value here. dialog_ may then
    // be 0 and the test carries on.
    EXPECT_TRUE(WaitUntil([&] {
      dialog_ = FindWindow(probe->pid(), "Missing Requirements");
      return dialog_ != 0 && WindowGeometry(dialog_).viewable;
    })) << probe->stderrText();
    // Without a window manager the keyboard follows the pointer.
    Geometry g = WindowGeometry(dialog_);
    // Placing the pointer in the dialog's middle is what lets the following key presses reach it.
    Xdotool("mousemove " + std::to_string(g.x + g.width / 2) + " " +
            std::to_string(g.y + g.height / 2));
    return probe;
  }

  TempDir config_, data_;
  // Built after config_ and data_ because members are constructed in declaration order.
  FakeBrowser browser_{config_.path(), data_.path()};
  unsigned long dialog_ = 0;
};

TEST_F(RuntimeDialogTest, CancelFailsTheRunWithoutOpeningAnything) {
  auto probe = startProbe();
  // Escape is the cancel answer. It must end the check with the failure text and open no page.
  Xdotool("key Escape");
  // The probe returns 0 whatever the check decides, so the result is read from stdout, not from
  // the exit code.
  ASSERT_EQ(probe->waitExit(), 0);
  EXPECT_EQ(probe->stdoutText(), "The runtime failed to install correctly. Please try again.\n");
  EXPECT_EQ(browser_.opened(), "");
}

TEST_F(RuntimeDialogTest, OkOpensTheDownloadPageThenFailsTheRun) {
  auto probe = startProbe();
  Xdotool("key Return");
  ASSERT_EQ(probe->waitExit(), 0);
  EXPECT_EQ(probe->stdoutText(), "The runtime failed to install correctly. Please try again.\n");
  // Opening the page may be asynchronous, so the test waits for browser_ to see it even after the
  // probe has exited.
  EXPECT_TRUE(WaitUntil([&] { return !browser_.opened().empty(); }));
  EXPECT_EQ(browser_.opened(), "https://webkitgtk.org/");
}

class RuntimeDialogSignalTest : public RuntimeDialogTest,
                                public testing::WithParamInterface<int> {};

TEST_P(RuntimeDialogSignalTest, StopSignalClosesTheDialogAsCancelDoes) {
  auto probe = startProbe();
  // Sends SIGINT or SIGTERM, as instantiated below, while the dialog is still open.
  probe->signal(GetParam());
  ASSERT_EQ(probe->waitExit(), 0);
  // Both signals produce the same stderr line. The outcome must otherwise match Cancel: same
  // stdout, nothing opened.
  EXPECT_EQ(probe->stderrText(), "\nCtrl+C detected. Shutting down...\n");
  EXPECT_EQ(probe->stdoutText(), "The runtime failed to install correctly. Please try again.\n");
  EXPECT_EQ(browser_.opened(), "");
}

// Each signal becomes its own test, named after the signal.
INSTANTIATE_TEST_SUITE_P(Signals, RuntimeDialogSignalTest, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                           return info.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

}  // namespace
}  // namespace shell_test
