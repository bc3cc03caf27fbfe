/*
 * Starts the program under test with its own config folder and the accessibility bridge off, and
 * inspects its window on screenshots. It checks whether the title bar and page background are
 * painted, whether the form's submit button shows, how many near-white pixels the form holds, and
 * where the banner link is. It drives the pointer with xdotool, and WaitForPaintedWindow combines
 * window lookup with the painted check. Colours and sizes come from program.h.
 */
#include "tests/shell/display/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace shell_test {

std::unique_ptr<Child> StartProgram(const std::string& configHome,
                                    const std::map<std::string, std::string>& moreEnv) {
  return StartExecutable(QUORAVEL_EXE, configHome, moreEnv);
}

std::unique_ptr<Child> StartExecutable(const std::string& executable, const std::string& configHome,
                                       const std::map<std::string, std::string>& moreEnv) {
  // std::map::insert keeps existing keys, so moreEnv can add variables but cannot replace
  // XDG_CONFIG_HOME or NO_AT_BRIDGE.
  std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", configHome}, {"NO_AT_BRIDGE", "1"}};
  env.insert(moreEnv.begin(), moreEnv.end());
  return std::make_unique<Child>(std::vector<std::string>{executable}, env);
}

bool PagePainted(const Geometry& at) { return PagePainted(Screenshot::Take(), at); }

bool PagePainted(const Screenshot& shot, const Geometry& at) {
  // A strip of the title bar clear of the caption and the hide button, and the page below it.
  double titleBar = shot.share(at.x + at.width / 3, at.y + 8, at.width / 3, 20, kTitleBar);
  // Only a fifth of the area below the title bar needs to be page background, since controls and
  // text cover the rest.
  double page = shot.share(at.x, at.y + kTitleBarHeight, at.width, at.height - kTitleBarHeight,
                           kPageBackground);
  return titleBar > 0.9 && page > 0.2;
}

bool FormPainted(const Screenshot& shot, const Geometry& at) {
  // The submit button colour must cover more than 0.5% of the left half below the title bar.
  return shot.share(at.x, at.y + kTitleBarHeight, at.width / 2, at.height - kTitleBarHeight,
                    kSubmitButton) > 0.005;
}

int LightPixelsInForm(const Screenshot& shot, const Geometry& at) {
  // Below the tabs, left of the result panel.
  return shot.count(at.x, at.y + 150, at.width / 2, at.height - 150,
                    [](Rgb c) { return c.r >= 0xf0 && c.g >= 0xf0 && c.b >= 0xf0; });
}

void TurnOffAnimations(const std::string& configHome) {
  std::filesystem::create_directories(configHome + "/gtk-3.0");
  std::ofstream(configHome + "/gtk-3.0/settings.ini") << "[Settings]\ngtk-enable-animations=0\n";
}

std::optional<std::pair<int, int>> BannerLinkPoint(const Screenshot& shot, const Geometry& at) {
  constexpr Rgb kLinkUnderline{0x6f, 0xa9, 0x9f};
  // Scans the first 60 rows below the title bar. For each row it records the leftmost and
  // rightmost pixel in the underline colour.
  for (int y = at.y + kTitleBarHeight; y < at.y + kTitleBarHeight + 60; ++y) {
    int left = -1, right = -1;
    for (int x = at.x; x < at.x + at.width; ++x) {
      if (shot.at(x, y) == kLinkUnderline) {
        if (left < 0) left = x;
        right = x;
      }
    }
    // Above the underline, on the link's text.
    if (left >= 0) {
      // The first row with that colour decides the result. A span of 20 px or less ends the search
      // with nothing rather than trying later rows. Otherwise the point lies 6 rows above at the
      // span's middle: left 300 and right 400 on row 70 give (350, 64).
      if (right - left <= 20) return std::nullopt;
      return std::make_pair((left + right) / 2, y - 6);
    }
  }
  return std::nullopt;
}

void ClickHideButton(unsigned long window) {
  const Geometry g = WindowGeometry(window);
  // The middle of the button, clear of the 6-pixel resize band.
  Xdotool("mousemove " + std::to_string(g.x + g.width - kHideButtonWidth / 2) + " " +
          std::to_string(g.y + kTitleBarHeight / 2) + " click 1");
}

unsigned long WaitForPaintedWindow(Child& program) {
  unsigned long window = 0;
  bool shown = WaitUntil([&] {
    // Looks the window up again on every try, because it may not exist yet when waiting starts.
    window = FindWindow(program.pid());
    return window != 0 && WindowGeometry(window).viewable;
  });
  // Failures are EXPECTs, not ASSERTs. A window never shown returns 0 for the caller to assert on,
  // while a shown but unpainted window is still returned.
  EXPECT_TRUE(shown) << "no window shown; stderr: " << program.stderrText();
  if (!shown) return 0;
  EXPECT_TRUE(WaitUntil([&] { return PagePainted(WindowGeometry(window)); }))
      << "the page was not painted";
  return window;
}

}  // namespace shell_test
