/*
 * Feeds a ReloadBudget that allows three reloads per minute a list of times at which the page's
 * process ended, and checks which ends it allows a reload for.
 */
#include "platform/common/reload_budget.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

struct Ends {
  const char* name;
  std::vector<std::chrono::milliseconds> at;  // when the page's process ended, from the start
  std::vector<bool> reloaded;
};

class ReloadBudgetTest : public testing::TestWithParam<Ends> {};

TEST_P(ReloadBudgetTest, ReloadsThreeTimesWithinAMinute) {
  ReloadBudget budget(3, 1min);
  // Times are built from a fixed point on the budget's own clock, so the outcome never depends on
  // when the test runs.
  const auto start = ReloadBudget::Clock::time_point{} + 1h;
  std::vector<bool> reloaded;
  for (auto at : GetParam().at) reloaded.push_back(budget.allow(start + at));
  EXPECT_EQ(reloaded, GetParam().reloaded);
}

// In RefusedEndsDoNotCount, ends at 0, 10 and 20 ms are allowed. At 59999 ms three allowed reloads
// lie within the minute, so it is refused. At 60000 ms the one from 0 ms is exactly a minute old
// and drops out, so it is allowed. At 60005 ms the reloads at 10, 20 and 60000 ms still count, and
// it is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ReloadBudgetTest,
                         testing::Values(Ends{"FourthEndAtOnceIsNotReloaded",
                                              {0ms, 10ms, 20ms, 30ms},
                                              {true, true, true, false}},
                                         Ends{"AReloadAMinuteOldNoLongerCounts",
                                              {0ms, 10ms, 20ms, 60000ms},
                                              {true, true, true, true}},
                                         Ends{"RefusedEndsDoNotCount",
                                              {0ms, 10ms, 20ms, 59999ms, 60000ms, 60005ms},
                                              {true, true, true, false, true, false}},
                                         Ends{"EndsFarApartAlwaysReload",
                                              {0ms, 61s, 122s, 183s, 244s},
                                              {true, true, true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
