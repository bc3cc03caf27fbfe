// The "Missing Requirements" dialog of a too-old runtime, with its two answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/shell/display/desktop_harness.h"

namespace shell_test {
namespace {

class RuntimeDialogTest : public testing::Test {
 protected:
  // A default browser of our own, so that OK opens nothing real and leaves a trace.
  void SetUp() override {
    std::filesystem::create_directories(data_.path() + "/applications");
    std::ofstream(data_.path() + "/applications/test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Browser\n"
        << "Exec=sh -c 'echo \"$1\" > " << data_.path() << "/opened' sh %u\n"
        << "MimeType=x-scheme-handler/https;\n";
    std::ofstream(config_.path() + "/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n";
  }

  std::unique_ptr<Child> startProbe() {
    auto probe = std::make_unique<Child>(
        std::vector<std::string>{RUNTIME_DIALOG_PROBE},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", config_.path()},
                                           {"XDG_DATA_HOME", data_.path()},
                                           {"XDG_DATA_DIRS", data_.path()},
                                           {"NO_AT_BRIDGE", "1"}});
    EXPECT_TRUE(WaitUntil([&] {
      dialog_ = FindWindow(probe->pid(), "Missing Requirements");
      return dialog_ != 0 && WindowGeometry(dialog_).viewable;
    })) << probe->stderrText();
    // Without a window manager the keyboard follows the pointer.
    Geometry g = WindowGeometry(dialog_);
    Xdotool("mousemove " + std::to_string(g.x + g.width / 2) + " " +
            std::to_string(g.y + g.height / 2));
    return probe;
  }

  std::string opened() {
    std::ifstream in(data_.path() + "/opened");
    std::string uri;
    std::getline(in, uri);
    return uri;
  }

  TempDir config_, data_;
  unsigned long dialog_ = 0;
};

TEST_F(RuntimeDialogTest, CancelFailsTheRunWithoutOpeningAnything) {
  auto probe = startProbe();
  Xdotool("key Escape");
  ASSERT_EQ(probe->waitExit(), 0);
  EXPECT_EQ(probe->stdoutText(), "The runtime failed to install correctly. Please try again.\n");
  EXPECT_EQ(opened(), "");
}

TEST_F(RuntimeDialogTest, OkOpensTheDownloadPageThenFailsTheRun) {
  auto probe = startProbe();
  Xdotool("key Return");
  ASSERT_EQ(probe->waitExit(), 0);
  EXPECT_EQ(probe->stdoutText(), "The runtime failed to install correctly. Please try again.\n");
  EXPECT_TRUE(WaitUntil([&] { return !opened().empty(); }));
  EXPECT_EQ(opened(), "https://webkitgtk.org/");
}

}  // namespace
}  // namespace shell_test
