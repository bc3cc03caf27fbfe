// The page as a user types into it, and as the web engine keeps it: the stake field of platform A,
// the stored draft, and the page's own processes.
#pragma once

#include <string>
#include <vector>

#include "tests/shell/display/program.h"

namespace shell_test {

// Where text typed into the stake field of platform A shows, in the window at `at`.
struct StakeField {
  static constexpr int kX = 250;  // a column through the field, clear of its unit and arrows
  static constexpr int kProbeWidth = 120, kProbeHeight = 26;
  int clickX = 0, clickY = 0, probeX = 0, probeY = 0;

  // Found on a screenshot of the empty form; clickY is 0 when there is no such field.
  StakeField(const Screenshot& empty, const Geometry& at);
  void type(const std::string& text) const;
  // Whether the field shows something else than on the screenshot of the empty form.
  bool changedFrom(const Screenshot& empty) const { return differs(Screenshot::Take(), empty); }
  bool differs(const Screenshot& shot, const Screenshot& from) const {
    return shot.differences(from, probeX, probeY, kProbeWidth, kProbeHeight) > 30;
  }
};

// Types into the field until the page is painted with the field showing something else than on
// `from`: a window without a live page shows a blank, or its last picture, and takes no keys.
bool TypeUntilItShows(const StakeField& field, const Geometry& at, const std::string& key,
                      const Screenshot& from);

// The two-way draft as the web engine stored it in the profile's local storage (UTF-16 text), or
// "" when there is none.
std::string StoredTwoMarketDraft(const std::string& configHome);

// The program's page processes of the web engine that run now.
std::vector<std::string> WebProcesses(const Child& program);

// What the program shows and logs once it has given up a page whose process keeps ending.
inline constexpr const char* kPageLost = "页面多次意外退出，请重新启动程序。";

// Ends the page's process four times within the minute, each time once the page works (a process
// that ends before its page has started takes the engine down), typing "1" into the stake field
// each time. The program loads the page again three times, then gives it up. Returns "" once it
// has, otherwise what went wrong.
std::string EndThePageUntilGivenUp(Child& program, unsigned long window);

}  // namespace shell_test
