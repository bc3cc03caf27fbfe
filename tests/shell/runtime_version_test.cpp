/*
 * Checks the runtime version gate. MissingRequirementsText gives a message only when the installed
 * version is older than the minimum, and that message names the minimum. The runtime loaded by
 * this test binary must not be older than kMinimumRuntime.
 */
#include "platform/common/runtime_version.h"

#include <gtest/gtest.h>

#include "platform/linux/runtime_check.h"

namespace platform {
namespace {

struct VersionCase {
  RuntimeVersion installed;
  bool missing;
};

class RuntimeCheckTest : public testing::TestWithParam<VersionCase> {};

TEST_P(RuntimeCheckTest, AsksForTheRuntimeOnlyWhenOlderThanTheMinimum) {
  EXPECT_EQ(MissingRequirementsText(GetParam().installed, {2, 40, 0}).has_value(),
            GetParam().missing);
}

// The cases straddle 2.40.0. The minimum itself and anything above it pass, while 1.99.99 and
// 2.39.99 fail: a higher minor or patch never outweighs a lower major or minor.
INSTANTIATE_TEST_SUITE_P(
    Versions, RuntimeCheckTest,
    testing::Values(VersionCase{{0, 0, 0}, true}, VersionCase{{1, 99, 99}, true},
                    VersionCase{{2, 38, 6}, true}, VersionCase{{2, 39, 99}, true},
                    VersionCase{{2, 40, 0}, false}, VersionCase{{2, 40, 1}, false},
                    VersionCase{{2, 50, 6}, false}, VersionCase{{3, 0, 0}, false}));

TEST(RuntimeCheckTest, DialogTextNamesTheMinimum) {
  EXPECT_EQ(MissingRequirementsText({2, 38, 0}, {2, 40, 0}),
            "This application requires the WebKitGTK runtime. Press OK to open the download "
            "page. Minimum version required: 2.40.0");
}

TEST(RuntimeCheckTest, TheRuntimeTheShellRunsOnIsNotOlderThanTheMinimum) {
  // The library loaded here is the one the program loads: older, and every start would fail.
  const RuntimeVersion installed = linux_shell::InstalledRuntime();
  // A major above zero shows that a real version was read rather than all zeros.
  EXPECT_GT(installed.major, 0u);
  EXPECT_FALSE(IsOlder(installed, kMinimumRuntime)) << ToString(installed);
}

}  // namespace
}  // namespace platform
