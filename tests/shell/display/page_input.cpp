/*
 * Finds the stake field on a screenshot of the window and types into it with xdotool. It reads the
 * stored two-way draft out of the web engine's local storage files with sqlite3, and lists the
 * program's web page processes through pgrep. EndThePageUntilGivenUp ties these together: it
 * locates the field once, then before each kill uses TypeUntilItShows to prove a live page takes
 * keys. It then kills every page process and counts the engine's log lines on the program's stderr
 * until the page is given up.
 */
#include "tests/shell/display/page_input.h"

#include <filesystem>
#include <sstream>

namespace shell_test {
namespace {

// The first empty input of the page below the title bar, down the column x of the window: the
// stake field of platform A. Returns its middle row on screen, or -1.
int FindFirstInput(const Screenshot& shot, const Geometry& g, int x) {
  // Only a vertical run of at least 20 rows in the input background colour counts as a field, so
  // thin lines of that colour are skipped. A run that lasts to the window's bottom edge is never
  // returned, since runs are only judged on the first pixel of another colour.
  constexpr Rgb kInputBackground{0x09, 0x16, 0x24};
  constexpr int kMinimumRun = 20;
  int run = 0;
  for (int y = g.y + kTitleBarHeight; y < g.y + g.height; ++y) {
    if (shot.at(g.x + x, y) == kInputBackground) {
      ++run;
    } else {
      // Here y is the first row past the run, so the run covers rows y - run to y - 1. For
      // example, a 30-row run ending at y = 130 covers rows 100 to 129 and returns 114.
      if (run >= kMinimumRun) return y - run / 2 - 1;
      run = 0;
    }
  }
  return -1;
}

}  // namespace

StakeField::StakeField(const Screenshot& empty, const Geometry& at) {
  int fieldY = FindFirstInput(empty, at, kX);
  // FindFirstInput's -1 leaves every coordinate at 0. Callers test clickY <= 0 for "not found".
  if (fieldY <= 0) return;
  clickX = at.x + kX, clickY = fieldY;
  // The probe rectangle starts 40 px left of the click column and is centred on the field's middle
  // row. With a width of 120 it spans clickX - 40 to clickX + 80.
  probeX = clickX - 40, probeY = fieldY - kProbeHeight / 2;
}

void StakeField::type(const std::string& text) const {
  Xdotool("mousemove " + std::to_string(clickX) + " " + std::to_string(clickY) +
          " click 1 type --delay 20 " + text);
}

std::string StoredTwoMarketDraft(const std::string& configHome) {
  std::string hex;
  std::error_code ignored;
  // Errors go into `ignored`, so a missing profile folder yields no entries and the result is "".
  // The hex output of every local storage file found is concatenated.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(configHome, ignored)) {
    if (entry.path().extension() != ".localstorage") continue;
    hex += Capture("sqlite3 -readonly '" + entry.path().string() +
                   "' \"select hex(value) from ItemTable"
                   " where key = 'vantorel.two-market-draft.v1'\" 2>&1");
  }
  std::string text;
  // Each 4 hex digits are one UTF-16 little-endian code unit, low byte first. For example, "3100"
  // becomes '1'. Any unit whose high byte is not "00" stops decoding and returns the raw hex.
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    if (hex.compare(i + 2, 2, "00") != 0) return "not ASCII: " + hex;
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return text;
}

std::vector<std::string> WebProcesses(const Child& program) {
  // pgrep -P matches only direct children of the program whose full command line contains the
  // pattern. Its output is one pid per line.
  std::istringstream pids(
      Capture("pgrep -P " + std::to_string(program.pid()) + " -f WebKitWebProcess"));
  std::vector<std::string> found;
  for (std::string pid; pids >> pid;) found.push_back(pid);
  return found;
}

bool TypeUntilItShows(const StakeField& field, const Geometry& at, const std::string& key,
                      const Screenshot& from) {
  return WaitUntil(
      [&] {
        field.type(key);
        // Moves the pointer to the title bar, away from the field, and lets 0.3 s pass before the
        // screenshot is taken.
        Xdotool("mousemove " + std::to_string(at.x + 500) + " " + std::to_string(at.y + 20) +
                " sleep 0.3");
        Screenshot shot = Screenshot::Take();
        // Each failed try types the key again, so the field may hold several copies of it by the
        // time it shows a change. Tries continue for up to 30 s.
        return PagePainted(shot, at) && field.differs(shot, from);
      },
      30s);
}

std::string EndThePageUntilGivenUp(Child& program, unsigned long window) {
  const Geometry at = WindowGeometry(window);
  const StakeField field(Screenshot::Take(), at);
  if (field.clickY <= 0) return "no stake field found";
  Screenshot last = Screenshot::Take();
  // Each round compares against the screenshot taken after the previous kill. The field must
  // therefore change again on the reloaded page, not merely differ from the first picture.
  for (std::size_t ends = 1; ends <= 4; ++ends) {
    if (!TypeUntilItShows(field, at, "1", last)) {
      return "no working page after " + std::to_string(ends - 1) +
             " ends; stderr: " + program.stderrText();
    }
    for (const std::string& pid : WebProcesses(program)) Capture("kill -KILL " + pid);
    // The count of "the web process" lines in stderr is cumulative. After the nth kill it must be
    // exactly n, which rules out a single kill being logged twice.
    if (!WaitUntil([&] { return Occurrences(program.stderrText(), "the web process") == ends; })) {
      return "end " + std::to_string(ends) + " not logged; stderr: " + program.stderrText();
    }
    last = Screenshot::Take();
  }
  // Only after the fourth end is the program expected to write kPageLost.
  if (!WaitUntil([&] { return program.stderrText().find(kPageLost) != std::string::npos; })) {
    return "the page was not given up; stderr: " + program.stderrText();
  }
  return "";
}

}  // namespace shell_test
