/*
 * Checks that app::FormatLogLine puts a fixed local time in front as "YYYY/MM/DD HH:MM:SS", puts
 * the error text where %v stands and ends the line with a line feed. It also checks that
 * app::LogError writes exactly one such stamped line to standard error.
 */
#include "app/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/stderr_capture.h"

namespace {

// name becomes the suffix of each generated test name. format may hold a %v placeholder, and
// expected is the whole line, line feed included.
struct LineCase {
  const char* name;
  const char* format;
  const char* error;
  const char* expected;
};

class LogLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LogLineTest, FormatsDateTimeMessageAndLineFeed) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2026/01/05 07:08:09, which each
  // expected line shows zero-padded.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  EXPECT_EQ(app::FormatLogLine(local, GetParam().format, GetParam().error), GetParam().expected);
}

// The cases pin the edges. A multi-line error is copied verbatim, and an empty error leaves the
// space before it in place. A %v inside the error is not expanded again. A format without %v drops
// the error altogether.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogLineTest,
    testing::Values(LineCase{"ErrorReplacesPlaceholder", "创建系统托盘失败: %v", "no watcher",
                             "2026/01/05 07:08:09 创建系统托盘失败: no watcher\n"},
                    LineCase{"MultiLineError", "设置托盘图标失败: %v", "first\nsecond",
                             "2026/01/05 07:08:09 设置托盘图标失败: first\nsecond\n"},
                    LineCase{"EmptyError", "读取托盘图标失败: %v", "",
                             "2026/01/05 07:08:09 读取托盘图标失败: \n"},
                    LineCase{"PlaceholderInErrorStaysLiteral", "a %v b", "x %v y",
                             "2026/01/05 07:08:09 a x %v y b\n"},
                    LineCase{"NoPlaceholder", "plain", "ignored", "2026/01/05 07:08:09 plain\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LogErrorTest, WritesOneStampedLineToStandardError) {
  tray_test::StderrCapture capture;
  app::LogError("显示系统托盘失败: %v", "gone");
  // The pattern checks only the shape of the current time, not its value. The ^…\n$ anchors with
  // regex_match mean exactly one line was written.
  const std::regex line(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 显示系统托盘失败: gone\n$)");
  EXPECT_TRUE(std::regex_match(capture.text(), line)) << capture.text();
}

}  // namespace
