/*
 * Counts reloads in a sliding window and refuses one once limit_ already lie inside it.
 */
#include "platform/common/reload_budget.h"

namespace platform {

bool ReloadBudget::allow(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= window_) reloads_.pop_front();
  if (static_cast<int>(reloads_.size()) >= limit_) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace platform
