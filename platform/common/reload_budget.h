// How often the page is loaded again after its process has ended: at most `limit` times within
// any stretch of `window`, so that a page that dies again at once is not loaded forever.
#pragma once

#include <chrono>
#include <deque>

namespace platform {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ReloadBudget(int limit, Clock::duration window) : limit_(limit), window_(window) {}

  // The page's process ended at `now`: whether to load the page again. Counts the reload if so.
  bool allow(Clock::time_point now);

 private:
  int limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> reloads_;  // within the last window, oldest first
};

}  // namespace platform
