// The web view keeps the calculator: nothing sends its main frame elsewhere.
#include <gtest/gtest.h>

#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

// The refusal line the shell writes to stderr. The tests append the exact target address before
// searching, so a refusal of some other address would not satisfy them.
constexpr const char* kRefused = "desktop shell: refused to leave the page for ";

class NavigationTest : public testing::Test {
 protected:
  TempDir profile_, data_;
  // Declared after profile_ and data_, so both folders exist before browser_ is built from their
  // paths. Its opened() staying empty shows that nothing was handed on to an outside browser.
  FakeBrowser browser_{profile_.path(), data_.path()};
  // Records every request it receives. An empty list at the end shows the web view never fetched
  // the target, not even briefly before the refusal.
  RecordingServer elsewhere_;
};

TEST_F(NavigationTest, ScriptedLocationChangeIsRefusedAndThePageStaysOurs) {
  const std::string target = elsewhere_.address("/scripted");
  // The probe gets the same config and data folders as browser_, so any attempt to open the target
  // outside the window would be seen by browser_.
  Child probe({NAVIGATION_PROBE, target}, {{"XDG_CONFIG_HOME", profile_.path()},
                                           {"XDG_DATA_HOME", data_.path()},
                                           {"NO_AT_BRIDGE", "1"}});
  unsigned long window = 0;
  // The window must first become viewable. Only then can its later disappearance be credited to
  // the page's own timer.
  ASSERT_TRUE(WaitUntil([&] {
    window = FindWindow(probe.pid(), "navigation probe");
    return window != 0 && WindowGeometry(window).viewable;
  })) << probe.stderrText();

  // The page's own timer hides the window through the shell's page object.
  EXPECT_TRUE(WaitUntil([&] { return !WindowGeometry(window).viewable; })) << probe.stderrText();
  // Hiding alone is not enough: stderr must also carry the refusal for this very target.
  EXPECT_NE(probe.stderrText().find(kRefused + target), std::string::npos) << probe.stderrText();
  EXPECT_TRUE(elsewhere_.requests().empty());
  EXPECT_EQ(browser_.opened(), "") << "a script's navigation is not the user's wish";
}

TEST_F(NavigationTest, DroppedAddressIsRefused) {
  // XDG_DATA_HOME points at data_, which browser_ also uses. StartProgram already sets the config
  // folder.
  auto program = StartProgram(profile_.path(), {{"XDG_DATA_HOME", data_.path()}});
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry g = WindowGeometry(window);

  const std::string target = elsewhere_.address("/dropped");
  // The drag source opens a small window in the screen's top left corner. Its whole area starts a
  // drag of the target address.
  Child source({URI_DRAG_SOURCE, target}, {{"NO_AT_BRIDGE", "1"}});
  ASSERT_TRUE(WaitUntil([&] {
    unsigned long sourceWindow = FindWindow(source.pid(), "drag source");
    return sourceWindow != 0 && WindowGeometry(sourceWindow).viewable;
  }));
  // The main window's centre in screen coordinates, where the drop is aimed.
  const std::string middle =
      std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2);
  // Presses at (40, 40) inside the drag source and moves in stages past the drag threshold. It
  // then goes over the window's middle and makes a small relative move, so the drop target sees
  // motion before the release. The sleeps let each event arrive before the next one.
  Xdotool(
      "mousemove 40 40 mousedown 1 sleep 0.2 mousemove 60 60 sleep 0.2 mousemove 300 300 "
      "sleep 0.2 mousemove " +
      middle + " sleep 0.3 mousemove_relative 5 5 sleep 0.3 mouseup 1");

  EXPECT_TRUE(WaitUntil([&] {
    return program->stderrText().find(kRefused + target) != std::string::npos;
  })) << program->stderrText();
  EXPECT_TRUE(elsewhere_.requests().empty());
  // After the refused drop the same page must still be painted and the program still running.
  EXPECT_TRUE(PagePainted(WindowGeometry(window)));
  EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace shell_test
