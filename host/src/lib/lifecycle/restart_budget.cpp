#include "restart_budget.h"

namespace solitaire {

bool RestartBudget::allowRestart(Clock::time_point now) {
    while (!ends_.empty() && now - ends_.front() >= span_) ends_.pop_front();
    ends_.push_back(now);
    if (ends_.size() <= restarts_) return true;
    ends_.pop_front();
    return false;
}

std::string RestartBudget::exhaustedMessage(std::string_view lastReason) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span_).count();
    return "the web view's process ended " + std::to_string(restarts_ + 1) + " times within " +
           std::to_string(seconds) + " s (the last time " + std::string(lastReason) + "); giving up";
}

}  // namespace solitaire
