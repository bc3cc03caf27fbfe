// The real desktop program as the display tests start it: its own profile folder each time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tests/shell/display/desktop_harness.h"

namespace shell_test {

inline constexpr Rgb kTitleBar{0x09, 0x15, 0x22};
inline constexpr Rgb kPageBackground{0x07, 0x11, 0x1f};
inline constexpr Rgb kSubmitButton{0x64, 0xd8, 0xc4};
inline constexpr int kTitleBarHeight = 42;
inline constexpr int kHideButtonWidth = 46;

std::unique_ptr<Child> StartProgram(const std::string& configHome,
                                    const std::map<std::string, std::string>& moreEnv = {});
// The same for the program at another place, such as an installed copy.
std::unique_ptr<Child> StartExecutable(const std::string& executable, const std::string& configHome,
                                       const std::map<std::string, std::string>& moreEnv = {});

// Waits until the program's window is shown and the page painted in it; returns the window.
unsigned long WaitForPaintedWindow(Child& program);

// Whether the title bar and the page background of the window are on screen.
bool PagePainted(const Geometry& at);
bool PagePainted(const Screenshot& shot, const Geometry& at);

// Whether the two-way form is painted: its submit button shows in the window's left half.
bool FormPainted(const Screenshot& shot, const Geometry& at);

// Near-white pixels in the two-way form. The page draws none there, so they are the web view's
// own light form controls (the number fields' spin buttons) standing out on the dark page.
int LightPixelsInForm(const Screenshot& shot, const Geometry& at);

// Turns GTK's animations off in the profile's settings; the web view then prefers reduced motion,
// and the banner, with the link in it, stands still.
void TurnOffAnimations(const std::string& configHome);

// Clicks the title bar's hide button of the window.
void ClickHideButton(unsigned long window);

// A point on the banner's link (target "_blank"), the one text underlined in its colour, or
// nothing while no such link shows.
std::optional<std::pair<int, int>> BannerLinkPoint(const Screenshot& shot, const Geometry& at);

}  // namespace shell_test
