// The main window of the real program on a bare X server (no window manager).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "tests/shell/display/page_input.h"
#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

class WindowTest : public testing::Test {
 protected:
  TempDir profile_;
};

std::string SignalName(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "?";
}

TEST_F(WindowTest, StartsHiddenThenShowsCentredUndecoratedAndPainted) {
  auto program = StartProgram(profile_.path());

  unsigned long window = 0;
  ASSERT_TRUE(WaitUntil([&] { return (window = FindWindow(program->pid())) != 0; }))
      << program->stderrText();
  // The window exists long before the page has loaded; it must not be on screen yet.
  EXPECT_FALSE(WindowGeometry(window).viewable);

  ASSERT_EQ(WaitForPaintedWindow(*program), window);
  Geometry g = WindowGeometry(window);
  auto [screenWidth, screenHeight] = ScreenSize();
  EXPECT_EQ(g.width, 1024);
  EXPECT_EQ(g.height, 728);
  EXPECT_EQ(g.x, screenWidth / 2 - 1024 / 2);
  EXPECT_EQ(g.y, screenHeight / 2 - 728 / 2);

  EXPECT_NE(WindowProperty(window, "WM_NAME").find("\"Quoravel\""), std::string::npos);
  // The desktop entry's StartupWMClass and its file name are the same id.
  EXPECT_NE(
      WindowProperty(window, "WM_CLASS").find("= \"" QUORAVEL_APP_ID "\", \"" QUORAVEL_APP_ID "\""),
      std::string::npos)
      << WindowProperty(window, "WM_CLASS");
  // Motif hints with the decorations flag set and no decorations: no frame from any WM.
  EXPECT_NE(WindowProperty(window, "_MOTIF_WM_HINTS").find("= 0x2, 0x0, 0x0"), std::string::npos);
  EXPECT_NE(WindowProperty(window, "WM_NORMAL_HINTS").find("minimum size: 1000 by 680"),
            std::string::npos);
  EXPECT_EQ(WindowIconSizes(window),
            (std::vector<std::string>{"256x256", "128x128", "64x64", "48x48", "32x32", "16x16"}));
}

// No single-instance lock: a second start is a process of its own with a window of its own, and
// the first goes on beside it.
TEST_F(WindowTest, SecondStartShowsAWindowOfItsOwn) {
  TempDir secondProfile;
  auto first = StartProgram(profile_.path());
  ASSERT_NE(WaitForPaintedWindow(*first), 0u);
  auto second = StartProgram(secondProfile.path());
  ASSERT_NE(WaitForPaintedWindow(*second), 0u);

  for (const auto* program : {first.get(), second.get()}) {
    unsigned long window = FindWindow(program->pid());
    EXPECT_TRUE(WindowGeometry(window).viewable);
    EXPECT_NE(WindowProperty(window, "_NET_WM_PID").find("= " + std::to_string(program->pid())),
              std::string::npos)
        << "window " << window << " found for " << program->pid() << ": "
        << WindowProperty(window, "_NET_WM_PID");
  }
  EXPECT_NE(FindWindow(first->pid()), FindWindow(second->pid()));
  EXPECT_TRUE(first->running());
}

TEST_F(WindowTest, NumberFieldsSpinButtonsAreDarkLikeThePage) {
  auto program = StartProgram(profile_.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry g = WindowGeometry(window);

  ASSERT_TRUE(WaitUntil([&] { return FormPainted(Screenshot::Take(), g); }));
  Screenshot shot = Screenshot::Take();
  // Light spin buttons give some 250 such pixels per field, seven fields in the form.
  EXPECT_LT(LightPixelsInForm(shot, g), 300);
}

TEST_F(WindowTest, RightClickOpensNoContextMenu) {
  auto program = StartProgram(profile_.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry g = WindowGeometry(window);
  int x = g.x + 900, y = g.y + 640;  // an empty stretch of the page

  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2");
  Screenshot before = Screenshot::Take();
  Xdotool("click 3 sleep 0.5");
  Screenshot after = Screenshot::Take();
  EXPECT_EQ(after.differences(before, x - 10, y - 10, 240, 240), 0);
}

TEST_F(WindowTest, NewWindowLinkOpensInTheDefaultBrowser) {
  TempDir data;
  FakeBrowser browser(profile_.path(), data.path());
  TurnOffAnimations(profile_.path());
  auto program = StartProgram(profile_.path(), {{"XDG_DATA_HOME", data.path()}});
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry g = WindowGeometry(window);

  std::optional<std::pair<int, int>> link;
  ASSERT_TRUE(WaitUntil([&] {
    return (link = BannerLinkPoint(Screenshot::Take(), g)).has_value();
  })) << "no link found in the banner";
  Xdotool("mousemove " + std::to_string(link->first) + " " + std::to_string(link->second) +
          " click 1");
  EXPECT_TRUE(WaitUntil([&] { return !browser.opened().empty(); }));
  EXPECT_EQ(browser.opened().rfind("https://", 0), 0u) << browser.opened();
  EXPECT_TRUE(program->running());
  EXPECT_TRUE(WindowGeometry(window).viewable);
}

class StopSignalTest : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, SaysSoAndEndsWithStatusZero) {
  auto program = StartProgram(profile_.path());
  ASSERT_NE(WaitForPaintedWindow(*program), 0u);

  program->signal(GetParam());
  EXPECT_EQ(program->waitExit(), 0);
  EXPECT_NE(program->stderrText().find("\nCtrl+C detected. Shutting down...\n"), std::string::npos)
      << program->stderrText();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return SignalName(info.param); });

TEST_F(WindowTest, StopSignalDuringStartUpStillEndsWithStatusZero) {
  auto program = StartProgram(profile_.path());
  ASSERT_TRUE(WaitUntil([&] { return FindWindow(program->pid()) != 0; }));

  program->signal(SIGTERM);
  EXPECT_EQ(program->waitExit(), 0);
}

TEST_F(WindowTest, DraftTypedIntoThePageSurvivesARestart) {
  auto start = [&] {
    auto program = StartProgram(profile_.path());
    unsigned long window = WaitForPaintedWindow(*program);
    return std::make_pair(std::move(program), WindowGeometry(window));
  };

  auto [first, at] = start();
  ASSERT_TRUE(at.viewable);
  Screenshot empty = Screenshot::Take();
  StakeField field(empty, at);
  ASSERT_GT(field.clickY, 0) << "no stake field found";

  field.type("98765");
  Xdotool("mousemove " + std::to_string(at.x + 500) + " " + std::to_string(at.y + 20));
  // Under load the page paints the typed text a while after the keys went in.
  ASSERT_TRUE(WaitUntil([&] { return field.changedFrom(empty); }))
      << "typing changed nothing in the field";
  first->signal(SIGTERM);
  ASSERT_EQ(first->waitExit(), 0);

  auto [second, again] = start();
  ASSERT_EQ(again.y, at.y);
  // A painted window means its title bar and background: under load the field's text comes later.
  EXPECT_TRUE(WaitUntil([&] { return field.changedFrom(empty); })) << "the field came back empty";
}

// The form, left of the result panel and below the tabs, and the result panel right of it.
int FormDifferences(const Screenshot& shot, const Screenshot& other, const Geometry& at) {
  return shot.differences(other, at.x, at.y + 150, at.width / 2, at.height - 150);
}
int PanelDifferences(const Screenshot& shot, const Screenshot& other, const Geometry& at) {
  return shot.differences(other, at.x + at.width / 2 + 40, at.y + 150, at.width / 2 - 40,
                          at.height - 150);
}

// Pixels of the border that an input takes while its field shows an error.
int ErrorBorderPixels(const Screenshot& shot, const Geometry& at) {
  constexpr Rgb kErrorBorder{0xea, 0x76, 0x5f};
  return shot.count(at.x, at.y + 150, at.width / 2, at.height - 150,
                    [&](Rgb c) { return c == kErrorBorder; });
}

// The middle of the reset button, which stands right of the submit button, the lowest thing of the
// submit button's colour in the form; {0, 0} when there is none.
std::pair<int, int> ResetButton(const Screenshot& shot, const Geometry& at) {
  constexpr Rgb kIconButtonBorder{0x34, 0x50, 0x69};
  auto submitRight = [&](int y) {
    int right = -1;
    for (int x = at.x; x < at.x + at.width / 2; ++x) {
      if (shot.at(x, y) == kSubmitButton) right = x;
    }
    return right;
  };
  int bottom = at.y + at.height - 1;
  while (bottom > at.y + 150 && submitRight(bottom) < 0) --bottom;
  int top = bottom;
  while (top > at.y + 150 && submitRight(top - 1) >= 0) --top;
  int row = (top + bottom) / 2;
  int right = submitRight(row);
  if (right < 0) return {0, 0};
  for (int x = right + 1; x < at.x + at.width / 2 + 100; ++x) {
    if (shot.at(x, row) == kIconButtonBorder) return {x + 22, row};
  }
  return {0, 0};
}

// The web engine takes a decimal comma in a number input as text that is no number and gives the
// page the empty value: the page must refuse to calculate rather than take the odds as 0, and its
// reset must empty that field with the rest of the form.
TEST_F(WindowTest, OddsWithADecimalCommaAreRefusedAndResetEmptiesThem) {
  auto program = StartProgram(profile_.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry at = WindowGeometry(window);
  ASSERT_TRUE(WaitUntil([&] { return FormPainted(Screenshot::Take(), at); }));
  Screenshot empty = Screenshot::Take();
  StakeField field(empty, at);
  ASSERT_GT(field.clickY, 0) << "no stake field found";

  // Platform A's odds follow the stake in tab order.
  field.type("1000");
  Xdotool("key Tab type --delay 20 0,95");
  Xdotool("key Return");
  EXPECT_TRUE(WaitUntil([&] { return ErrorBorderPixels(Screenshot::Take(), at) > 100; }, 10s))
      << "no field error shown";
  EXPECT_EQ(PanelDifferences(Screenshot::Take(), empty, at), 0) << "a result was shown";

  auto [resetX, resetY] = ResetButton(Screenshot::Take(), at);
  ASSERT_GT(resetX, 0) << "no reset button found";
  Xdotool("mousemove " + std::to_string(resetX) + " " + std::to_string(resetY) + " click 1");
  // A click beside the form takes the focus and the pointer off the button, so that the form can
  // look as it did at the start.
  Xdotool("mousemove " + std::to_string(at.x + at.width * 3 / 4) + " " +
          std::to_string(at.y + at.height - 60) + " click 1");
  EXPECT_TRUE(WaitUntil([&] { return FormDifferences(Screenshot::Take(), empty, at) < 30; }, 5s))
      << FormDifferences(Screenshot::Take(), empty, at) << " pixels differ from the empty form";
}

class GroupSignalTest : public WindowTest, public testing::WithParamInterface<int> {};

// A terminal's Ctrl+C, a closed terminal or a logout signals the whole process group: the web
// engine's helper processes too, which write local storage a moment after the page has saved.
TEST_P(GroupSignalTest, DraftSavedJustBeforeTheSignalIsStoredWhole) {
  Child first({QUORAVEL_EXE}, {{"XDG_CONFIG_HOME", profile_.path()}, {"NO_AT_BRIDGE", "1"}},
              /*newSession=*/true);
  unsigned long window = WaitForPaintedWindow(first);
  ASSERT_NE(window, 0u);
  Screenshot empty = Screenshot::Take();
  StakeField field(empty, WindowGeometry(window));
  ASSERT_GT(field.clickY, 0) << "no stake field found";

  field.type("98765");
  // The page saves the draft as it shows the text; the signal follows at once.
  ASSERT_TRUE(WaitUntil([&] { return field.changedFrom(empty); }));
  std::vector<pid_t> helpers = first.children();
  ASSERT_FALSE(helpers.empty());
  first.signalGroup(GetParam());
  EXPECT_EQ(first.waitExit(), 0);
  EXPECT_NE(first.stderrText().find("\nCtrl+C detected. Shutting down...\n"), std::string::npos)
      << first.stderrText();
  for (pid_t helper : helpers) {
    EXPECT_TRUE(WaitUntil([&] { return !ProcessAlive(helper); })) << "left running: " << helper;
  }

  // After a restart and an ordinary quit the draft is still the one typed.
  auto second = StartProgram(profile_.path());
  ASSERT_NE(WaitForPaintedWindow(*second), 0u);
  second->signal(SIGTERM);
  ASSERT_EQ(second->waitExit(), 0);
  EXPECT_NE(StoredTwoMarketDraft(profile_.path()).find("\"upperStake\":\"98765\""),
            std::string::npos)
      << StoredTwoMarketDraft(profile_.path());
}

INSTANTIATE_TEST_SUITE_P(Signals, GroupSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return SignalName(info.param); });

TEST_F(WindowTest, EndedWebProcessIsLoggedAndThePageComesBackWorking) {
  auto program = StartProgram(profile_.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry at = WindowGeometry(window);
  Screenshot empty = Screenshot::Take();
  StakeField field(empty, at);
  ASSERT_GT(field.clickY, 0) << "no stake field found";

  std::vector<std::string> webProcesses = WebProcesses(*program);
  ASSERT_FALSE(webProcesses.empty());
  for (const std::string& pid : webProcesses) Capture("kill -KILL " + pid);
  ASSERT_TRUE(WaitUntil([&] {
    return program->stderrText().find("the web process crashed") != std::string::npos;
  })) << program->stderrText();

  EXPECT_TRUE(TypeUntilItShows(field, at, "7", empty))
      << "typing reached no page; stderr: " << program->stderrText();
  program->signal(SIGTERM);
  ASSERT_EQ(program->waitExit(), 0);

  // As the draft test above: read after a restart and an ordinary quit.
  auto second = StartProgram(profile_.path());
  ASSERT_NE(WaitForPaintedWindow(*second), 0u);
  second->signal(SIGTERM);
  ASSERT_EQ(second->waitExit(), 0);
  EXPECT_NE(StoredTwoMarketDraft(profile_.path()).find("\"upperStake\":\"7"), std::string::npos)
      << StoredTwoMarketDraft(profile_.path());
}

TEST_F(WindowTest, PageWhoseProcessKeepsEndingGivesWayToAMessage) {
  auto program = StartProgram(profile_.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry at = WindowGeometry(window);

  // Loaded again three times; the fourth end within the minute is the last.
  const std::string failure = EndThePageUntilGivenUp(*program, window);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(Occurrences(program->stderrText(), "loading the page again"), 3u)
      << program->stderrText();
  // In place of the page: light text on the window's dark background.
  EXPECT_TRUE(WaitUntil([&] {
    Screenshot shot = Screenshot::Take();
    const int light = shot.count(at.x, at.y, at.width, at.height,
                                 [](Rgb c) { return c.r >= 0xc0 && c.g >= 0xc0 && c.b >= 0xc0; });
    return !PagePainted(shot, at) && light > 100;
  }));
  EXPECT_TRUE(program->running()) << "ended with " << program->waitExit(0ms).value_or(0) << ": "
                                  << program->stderrText();
}

// A start that fails says so in its status too, so that a script or a service manager can tell.
TEST(NoDisplayTest, WritesTheErrorAndEndsWithAFailureStatus) {
  TempDir profile;
  Child program({QUORAVEL_EXE},
                {{"XDG_CONFIG_HOME", profile.path()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(program.waitExit(), 1);
  std::string err = program.stderrText();
  EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
  EXPECT_GT(err.size(), std::string("Error: \n").size());
  EXPECT_EQ(err.back(), '\n');
}

}  // namespace
}  // namespace shell_test
