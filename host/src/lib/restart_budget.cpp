#include "restart_budget.h"

namespace solitaire {

bool RestartBudget::allowRestart(Clock::time_point now) {
    while (!ends_.empty() && now - ends_.front() >= span_) ends_.pop_front();
    ends_.push_back(now);
    if (ends_.size() <= restarts_) return true;
    ends_.pop_front();
    return false;
}

}  // namespace solitaire
